#pragma once
// What files are coded with: the registered names of the hash and cipher
// algorithms and the password (in the designed code page), and whether that
// password may encrypt without being typed again.

#include "crypto/secure_buffer.h"

#include <string>

namespace morvel {

// Said when an empty password would encrypt; decrypting with one stays
// possible for files stored so.
inline constexpr const char* kEmptyPasswordRefused = "Type a password: an empty one protects nothing.";

struct TSessionKeys {
    std::string HashName;
    std::string CipherName;
    SecureBuffer Password;
    // Typed twice alike, or proven by a decryption that looked like its
    // kind. A password typed once may be mistyped: it is not used to
    // encrypt before it is retyped.
    bool Confirmed = false;
    // Proven by a decryption (and so confirmed): a file of another password
    // failing its check does not withdraw it.
    bool Proven = false;
};

} // namespace morvel

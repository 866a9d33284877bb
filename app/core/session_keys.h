#pragma once
// What files are coded with: the registered names of the hash and cipher
// algorithms and the password (in the designed code page).

#include "crypto/secure_buffer.h"

#include <string>

namespace morvel {

struct TSessionKeys {
    std::string HashName;
    std::string CipherName;
    SecureBuffer Password;
};

} // namespace morvel

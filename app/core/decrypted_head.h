#pragma once
// The first plain bytes of an encrypted file, decrypted in memory: only the
// whole blocks that hold them are read, so a look at a big file costs little.

#include "crypto/secure_buffer.h"

#include <cstddef>
#include <string>

namespace morvel {

class TCipher;

// Encrypted decrypted with Cipher (keyed): the whole file, or its first
// MaxBytes plain bytes. Errors of reading and decoding propagate.
SecureBuffer DecryptedHead(TCipher& cipher, const std::string& encrypted, std::size_t maxBytes);
// The same from Fd, a regular file opened for reading (the descriptor stays
// the caller's); Encrypted names it in errors.
SecureBuffer DecryptedHead(TCipher& cipher, int fd, const std::string& encrypted, std::size_t maxBytes);

} // namespace morvel

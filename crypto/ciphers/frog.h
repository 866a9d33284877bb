#pragma once
// FROG with a 32-byte block and 8 rounds; keys of 0 to 125 bytes.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_FROG : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_FROG, TCipher)

public:
    // The internal encryption key (8 rounds of 32 xor bytes, a 256-byte
    // substitution and a 32-byte bomb permutation), then the decryption key.
    static constexpr TCipherSizes ClassSizes() noexcept { return {32, 125, 5120}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_FROG() : TCipher(ClassSizes()) {}

    // Uses the actual key length; an empty key reads as one zero byte.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

} // namespace morvel

#pragma once
// 3-Way (Daemen): 96-bit blocks and keys as three little-endian words.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_3Way : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_3Way, TCipher)

public:
    // Encryption and decryption keys, then the 12 round constants of each
    // direction.
    static constexpr TCipherSizes ClassSizes() noexcept { return {12, 12, 120}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_3Way() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 12 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

#pragma once
// NewDES: 64-bit blocks, 120-bit keys.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_NewDES : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_NewDES, TCipher)

public:
    // The 60 key bytes of encryption, then the 60 of decryption.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 15, 120}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_NewDES() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 15 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

} // namespace morvel

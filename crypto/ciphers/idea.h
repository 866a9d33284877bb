#pragma once
// IDEA: 64-bit blocks, 128-bit keys.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_IDEA : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_IDEA, TCipher)

public:
    // 52 encryption and 52 decryption subkeys of 16 bits.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 208}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_IDEA() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 16 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

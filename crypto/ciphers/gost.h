#pragma once
// GOST 28147-89 with the S-boxes of the GOST R 34.11-94 test parameter set:
// 64-bit blocks and 256-bit keys as little-endian words.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Gost : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Gost, TCipher)

public:
    // The eight key words.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 32, 32}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Gost() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 32 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

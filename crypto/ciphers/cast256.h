#pragma once
// CAST-256 (RFC 2612): 128-bit blocks, keys up to 256 bits.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Cast256 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Cast256, TCipher)

public:
    // 48 masking and 48 rotation keys of 32 bits.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 32, 384}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Cast256() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 32 bytes and read as big-endian words.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

#pragma once
// Blowfish: 64-bit blocks, keys of 0 to 56 bytes.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Blowfish : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Blowfish, TCipher)

public:
    // S-boxes 4096 bytes, then the P-array 72 bytes.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 56, 4168}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Blowfish() : TCipher(ClassSizes()) {}

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

#pragma once
// Twofish: 128-bit blocks, keys up to 256 bits.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Twofish : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Twofish, TCipher)

public:
    // 40 subkeys and the four key-dependent S-boxes (with the MDS matrix).
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 32, 4256}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Twofish() : TCipher(ClassSizes()) {}

    // A key of exactly 16 or 24 bytes uses the 128- or 192-bit schedule; any
    // other length the 256-bit schedule with zero padding.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

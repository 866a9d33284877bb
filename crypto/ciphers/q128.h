#pragma once
// Q128: 128-bit blocks and keys, 16 rounds over a table of 1024 words.

#include "crypto/cipher.h"

namespace morvel {

namespace q128 {

// The table T, indexed by the low 10 bits of a word.
const uint32_t* Table() noexcept;

} // namespace q128

class TCipher_Q128 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Q128, TCipher)

public:
    // 16 round keys of four words.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 16, 256}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Q128() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 16 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

} // namespace morvel

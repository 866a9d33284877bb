#pragma once
// MISTY1 (RFC 2994): 64-bit blocks, 128-bit keys. The block is two
// little-endian 32-bit words whose high 16 bits are the left half, so a
// published vector is met after reversing the bytes within each 4-byte half
// of plain and cipher text; the key is read as published.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Misty : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Misty, TCipher)

public:
    // The expanded key EK of 32 words: K, K', and K' split into 9 and 7 bits.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 128}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Misty() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 16 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
};

} // namespace morvel

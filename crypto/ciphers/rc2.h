#pragma once
// RC2 (RFC 2268): 64-bit blocks, keys of 0 to 128 bytes, always expanded
// with an effective key length of 1024 bits.

#include "crypto/cipher.h"

namespace morvel {

namespace rc2 {

// The RFC 2268 expansion of Size (1..128) key bytes at EffectiveBits
// (1..1024) into the 64 key words.
void ExpandKey(const uint8_t* key, int size, int effectiveBits, uint16_t* words) noexcept;
void Encrypt(const uint16_t* words, uint8_t* block) noexcept;
void Decrypt(const uint16_t* words, uint8_t* block) noexcept;

} // namespace rc2

class TCipher_RC2 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_RC2, TCipher)

public:
    // The 64 expanded key words.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 128, 128}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_RC2() : TCipher(ClassSizes()) {}

    // The actual key length is used; an empty key counts as one zero byte.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

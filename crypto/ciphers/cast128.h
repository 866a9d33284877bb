#pragma once
// CAST-128 (RFC 2144): 64-bit blocks, keys up to 128 bits; 12 rounds for a
// key of at most 10 bytes, else 16.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Cast128 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Cast128, TCipher)

public:
    // 16 masking keys, then 16 rotation keys.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 128}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Cast128() : TCipher(ClassSizes()) {}

    // Rounds of the current schedule, set by Init from the key length given.
    int32_t Rounds() const noexcept { return rounds_; }

    // The key is zero-padded to 16 bytes and read as big-endian words.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;

private:
    int32_t rounds_ = 16;
};

} // namespace morvel

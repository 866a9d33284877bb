#pragma once
// MARS: 128-bit blocks, keys of 4 to 39 words (up to 156 bytes).

#include "crypto/cipher.h"

namespace morvel {

namespace mars {
// The 512-word S-box (S0 = words 0..255, S1 = words 256..511).
extern const uint32_t kS[512];
} // namespace mars

class TCipher_Mars : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Mars, TCipher)

public:
    // 40 expanded key words.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 156, 160}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Mars() : TCipher(ClassSizes()) {}

    // The key is read as little-endian words, the last one zero-padded; keys
    // shorter than four words are accepted.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

#pragma once
// RC5-32/r/b: 64-bit blocks, keys of 0 to 256 bytes, 12 rounds by default.

#include "crypto/cipher.h"

namespace morvel {

namespace rc5 {

// The RC5 key expansion, which RC6 shares: Words (at most 2 * 24 + 4) words
// of S from Size (0..256) key bytes, zero-padded to whole words (at least one).
void ExpandKey(const void* key, int32_t size, uint32_t* s, int words) noexcept;

} // namespace rc5

class TCipher_RC5 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_RC5, TCipher)

public:
    // 2r + 2 expanded key words for up to 16 rounds.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 256, 136}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_RC5() : TCipher(ClassSizes()) {}

    // Rounds; a value outside 8..16 becomes 12 at Init.
    int32_t RoundCount = 0;

    // An empty key or a length that is not a multiple of 4 is zero-padded to
    // whole words (at least one).
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;

private:
    int32_t rounds_ = 12; // RoundCount as the schedule was made for
};

} // namespace morvel

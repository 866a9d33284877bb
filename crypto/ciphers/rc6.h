#pragma once
// RC6 with 32-bit words: 128-bit blocks, keys up to 256 bytes.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_RC6 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_RC6, TCipher)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 256, 272}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_RC6() : TCipher(ClassSizes()) {}

    // Rounds; a value outside 16..24 becomes 20 at Init.
    int32_t RoundCount = 0;

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;

private:
    int32_t rounds_ = 20; // RoundCount as the schedule was made for
};

} // namespace morvel

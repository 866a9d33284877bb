#pragma once
// TEA and TEA extended as this library defines them: 64-bit blocks, 128-bit
// keys, 16 to 32 rounds. Neither round is the published one, so published
// TEA and XTEA test vectors do not apply.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_TEA : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_TEA, TCipher)

public:
    // The four key words, the rest unused.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 32}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_TEA() : TCipher(ClassSizes()) {}

    // Rounds clamped to 16..32; Init applies the stored count again.
    void SetRounds(int32_t rounds) noexcept;
    int32_t Rounds() const noexcept { return rounds_; }

    // The key is zero-padded to 16 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    explicit TCipher_TEA(const TCipherSizes& sizes) : TCipher(sizes) {}
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;

    const uint32_t* KeyWords() noexcept { return &ScheduleAs<uint32_t>(); }

private:
    int32_t rounds_ = 0; // 0 until the first Init or SetRounds
};

class TCipher_TEAN : public TCipher_TEA {
    MORVEL_CRYPT_CLASS(TCipher_TEAN, TCipher_TEA)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 32}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_TEAN() : TCipher_TEA(ClassSizes()) {}

    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

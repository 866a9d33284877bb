#pragma once
// Diamond2 (16-byte block) and Diamond2 Lite (8-byte block): keyed byte
// substitutions per round and block position, drawn from a CRC-32 of the
// key, with a fixed bit permutation between rounds. Keys of 0 to 256 bytes.

#include "crypto/cipher.h"
#include "crypto/secure_buffer.h"

namespace morvel {

class TCipher_Diamond2 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Diamond2, TCipher)

public:
    // The substitution tables are owned by the object, not the key schedule.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 256, 0}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Diamond2() : TCipher(ClassSizes()) {}

    // Keeps 5 <= n <= 15, else 10 (Lite: 4 <= n <= 30, else 10). Init calls
    // it with the stored count, 0 at creation, so the default is 10 rounds.
    virtual void SetRounds(int32_t n);
    int32_t Rounds() const noexcept { return rounds_; }

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
    // Also frees both substitution tables.
    void WipeKeyState() override;

protected:
    explicit TCipher_Diamond2(const TCipherSizes& sizes) : TCipher(sizes) {}

    int32_t rounds_ = 0;

private:
    int32_t tableRounds_ = 0; // rounds the tables were made for
    SecureBuffer forward_;    // rounds x block size permutations of 256 bytes
    SecureBuffer inverse_;    // their inverses
};

class TCipher_Diamond2Lite : public TCipher_Diamond2 {
    MORVEL_CRYPT_CLASS(TCipher_Diamond2Lite, TCipher_Diamond2)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 256, 0}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Diamond2Lite() : TCipher_Diamond2(ClassSizes()) {}

    void SetRounds(int32_t n) override;
};

} // namespace morvel

#pragma once
// SAFER K and SK (Massey): 64-bit blocks, 40-, 64- and 128-bit keys. One core
// serves all six variants; the classes differ only in their key size and the
// variant they ask for.

#include "crypto/cipher.h"

namespace morvel {

// SaferVariant values.
enum : uint8_t {
    kSaferK = 0, // K, by key length
    kSaferK40 = 1,
    kSaferK64 = 2,
    kSaferK128 = 3,
    kSaferSK = 4, // SK, by key length
    kSaferSK40 = 5,
    kSaferSK64 = 6,
    kSaferSK128 = 7,
};

class TCipher_SAFER : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_SAFER, TCipher)

public:
    // Exponent table, logarithm table, then 16 subkey bytes per round and 8
    // for the output.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 768}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_SAFER() : TCipher_SAFER(ClassSizes(), kSaferSK) {}

    // Keeps 4 <= Rounds <= 13, else the variant's default (5, 6 or 10; 8 while
    // the variant is unresolved). Init applies the stored count again.
    void SetRounds(int32_t rounds) noexcept;
    int32_t Rounds() const noexcept { return rounds_; }
    // The variant the last Init resolved (see the enum above).
    uint8_t SaferVariant() const noexcept { return variant_; }

    // Keys shorter than the variant reads are zero-padded: 5, 8 or 16 bytes;
    // a 128-bit key of 8 bytes or fewer uses its first 8 for both halves.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    TCipher_SAFER(const TCipherSizes& sizes, uint8_t variant) : TCipher(sizes), initVariant_(variant) {}

private:
    uint8_t initVariant_; // the variant this class passes to Init
    uint8_t variant_ = 0; // resolved at Init
    int32_t rounds_ = 0;  // 0 until the first Init or SetRounds
};

class TCipher_SAFER_K40 : public TCipher_SAFER {
    MORVEL_CRYPT_CLASS(TCipher_SAFER_K40, TCipher_SAFER)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 5, 768}; }
    static const uint8_t* SelfTestData() noexcept;
    TCipher_SAFER_K40() : TCipher_SAFER(ClassSizes(), kSaferK40) {}

protected:
    TCipher_SAFER_K40(const TCipherSizes& sizes, uint8_t variant) : TCipher_SAFER(sizes, variant) {}
};

class TCipher_SAFER_SK40 : public TCipher_SAFER_K40 {
    MORVEL_CRYPT_CLASS(TCipher_SAFER_SK40, TCipher_SAFER_K40)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 5, 768}; }
    static const uint8_t* SelfTestData() noexcept;
    TCipher_SAFER_SK40() : TCipher_SAFER_K40(ClassSizes(), kSaferSK40) {}
};

class TCipher_SAFER_K64 : public TCipher_SAFER {
    MORVEL_CRYPT_CLASS(TCipher_SAFER_K64, TCipher_SAFER)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 8, 768}; }
    static const uint8_t* SelfTestData() noexcept;
    TCipher_SAFER_K64() : TCipher_SAFER(ClassSizes(), kSaferK64) {}

protected:
    TCipher_SAFER_K64(const TCipherSizes& sizes, uint8_t variant) : TCipher_SAFER(sizes, variant) {}
};

class TCipher_SAFER_SK64 : public TCipher_SAFER_K64 {
    MORVEL_CRYPT_CLASS(TCipher_SAFER_SK64, TCipher_SAFER_K64)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 8, 768}; }
    static const uint8_t* SelfTestData() noexcept;
    TCipher_SAFER_SK64() : TCipher_SAFER_K64(ClassSizes(), kSaferSK64) {}
};

class TCipher_SAFER_K128 : public TCipher_SAFER {
    MORVEL_CRYPT_CLASS(TCipher_SAFER_K128, TCipher_SAFER)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 768}; }
    static const uint8_t* SelfTestData() noexcept;
    TCipher_SAFER_K128() : TCipher_SAFER(ClassSizes(), kSaferK128) {}

protected:
    TCipher_SAFER_K128(const TCipherSizes& sizes, uint8_t variant) : TCipher_SAFER(sizes, variant) {}
};

class TCipher_SAFER_SK128 : public TCipher_SAFER_K128 {
    MORVEL_CRYPT_CLASS(TCipher_SAFER_SK128, TCipher_SAFER_K128)

public:
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 768}; }
    static const uint8_t* SelfTestData() noexcept;
    TCipher_SAFER_SK128() : TCipher_SAFER_K128(ClassSizes(), kSaferSK128) {}
};

} // namespace morvel

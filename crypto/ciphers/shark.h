#pragma once
// SHARK (Rijmen, Daemen, Preneel, Bosselaers, De Win, 1996): 64-bit blocks,
// 128-bit keys, 6 rounds.

#include "crypto/cipher.h"

namespace morvel {

namespace shark {

inline constexpr int kRounds = 6;

// Round keys as 64-bit values: Enc for encryption (the last one through the
// inverse diffusion), Dec for decryption.
struct RoundKeys {
    uint64_t Enc[kRounds + 1];
    uint64_t Dec[kRounds + 1];
};

// The inverse diffusion of a 64-bit value (multiplication in GF(2^8)).
uint64_t InverseDiffusion(uint64_t value) noexcept;

} // namespace shark

class TCipher_Shark : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Shark, TCipher)

public:
    // Seven encryption and seven decryption round keys.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 112}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Shark() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 16 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

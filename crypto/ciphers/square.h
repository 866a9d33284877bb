#pragma once
// Square (Daemen, Knudsen, Rijmen, 1997): 128-bit blocks and keys, 8 rounds.
// The block routines are also the compression function of THash_Square.

#include "crypto/cipher.h"

namespace morvel {

namespace square {

inline constexpr int kRounds = 8;

// Round keys as four little-endian row words each. Enc[0..7] are the
// evolved keys multiplied by c(x), Enc[8] the last key as it is; Dec holds
// the keys of the inverse cipher.
struct RoundKeys {
    uint32_t Enc[kRounds + 1][4];
    uint32_t Dec[kRounds + 1][4];
};

// The key evolution (round constants 1, 2, 4, ..., 128) of a 16-byte key.
void ExpandKey(const uint8_t* key, RoundKeys& keys) noexcept;
// Key addition, seven table rounds and the final S-box round, leaving out the
// last key addition: Words receives the four row words before Enc[8] is added.
void EncryptToLastKey(const RoundKeys& keys, const uint8_t* block, uint32_t* words) noexcept;
void Encrypt(const RoundKeys& keys, uint8_t* block) noexcept;
void Decrypt(const RoundKeys& keys, uint8_t* block) noexcept;
// Count blocks chained in cmCTS or cmCBC from the register Reg.
template <bool Decrypting>
void Chain(const RoundKeys& keys, uint8_t* data, int64_t count, bool cts, uint8_t* reg) noexcept;

} // namespace square

class TCipher_Square : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Square, TCipher)

public:
    // Encryption and decryption round keys.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 16, 288}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Square() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 16 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

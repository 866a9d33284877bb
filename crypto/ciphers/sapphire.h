#pragma once
// Sapphire II framed as a 32-byte block cipher. Every coding run restarts at
// the state reached after the initial vector was made.

#include "crypto/cipher.h"

namespace morvel {

namespace sapphire {

// Five index bytes and the card permutation.
struct State {
    uint8_t Rotor, Ratchet, Avalanche, LastPlain, LastCipher;
    uint8_t Cards[256];
};
static_assert(sizeof(State) == 261);

uint8_t EncryptByte(State& st, uint8_t b) noexcept;
uint8_t DecryptByte(State& st, uint8_t b) noexcept;

} // namespace sapphire

class TCipher_Sapphire : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Sapphire, TCipher)

public:
    // The live state and its keyed copy, 261 bytes each.
    static constexpr TCipherSizes ClassSizes() noexcept { return {32, 1024, 522}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Sapphire() : TCipher(ClassSizes()) {}

    // A key of 0 bytes gives the fixed initial state.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
    void RestartChain() override;

protected:
    void EndInit(const void* iv) override;
};

} // namespace morvel

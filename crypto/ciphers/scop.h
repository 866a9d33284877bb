#pragma once
// SCOP framed as a 256-byte block cipher: each 32-bit word of a frame is
// coded by adding (subtracting) the running keystream. Every coding run
// restarts at the state reached after the initial vector was made.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_SCOP : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_SCOP, TCipher)

public:
    // The live state and its keyed copy, 1552 bytes each.
    static constexpr TCipherSizes ClassSizes() noexcept { return {256, 48, 3104}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_SCOP() : TCipher(ClassSizes()) {}

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
    void RestartChain() override;

protected:
    void EndInit(const void* iv) override;
};

} // namespace morvel

#pragma once
// Skipjack: 64-bit blocks, 80-bit keys, 32 rounds.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Skipjack : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Skipjack, TCipher)

public:
    // Ten 256-byte tables, F[x xor key byte k] for k = 0..9.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 10, 2560}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Skipjack() : TCipher(ClassSizes()) {}

    // The key is zero-padded to 10 bytes.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

#pragma once
// DESX: C = K2 xor DES_K(P xor K1). Key bytes 0-7 are the DES key K, bytes
// 8-15 the input whitening K1; the output whitening K2 is derived from both.

#include "crypto/ciphers/des.h"

namespace morvel {

class TCipher_DESX : public TCipher_1DES {
    MORVEL_CRYPT_CLASS(TCipher_DESX, TCipher_1DES)

public:
    // The two DES schedules, then K1 and K2.
    static constexpr TCipherSizes ClassSizes() noexcept { return {8, 16, 272}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_DESX() : TCipher_1DES(ClassSizes()) {}

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;
};

} // namespace morvel

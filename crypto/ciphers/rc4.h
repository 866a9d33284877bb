#pragma once
// RC4 framed as a 16-byte block cipher: a block is XORed with the running
// keystream. Every coding run restarts at the keystream position reached
// after the initial vector was made.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_RC4 : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_RC4, TCipher)

public:
    // The live state and its keyed copy.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 256, 512}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_RC4() : TCipher(ClassSizes()) {}

    // A key of 0 bytes counts as one zero byte.
    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;
    void RestartChain() override;
    void WipeKeyState() override;

protected:
    void EndInit(const void* iv) override;
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;

private:
    uint8_t i_ = 0, j_ = 0;
    uint8_t savedI_ = 0, savedJ_ = 0;
};

} // namespace morvel

#pragma once
// Rijndael with 128-bit blocks (AES): 10, 12 or 14 rounds by key length.
// Blocks are coded with the processor's AES instructions where it has them,
// otherwise with portable table code; both give the same bytes.

#include "crypto/cipher.h"

namespace morvel {

class TCipher_Rijndael : public TCipher {
    MORVEL_CRYPT_CLASS(TCipher_Rijndael, TCipher)

public:
    // Encryption and decryption round keys, 15 x 16 bytes each.
    static constexpr TCipherSizes ClassSizes() noexcept { return {16, 32, 480}; }
    static const uint8_t* SelfTestData() noexcept;

    TCipher_Rijndael();

    // 10 rounds for keys of at most 16 bytes, 12 for 17 to 24, 14 above; the
    // key is zero-padded to 16, 24 or 32 bytes accordingly.
    int32_t RoundCount = 0;

    void Init(const void* key, int32_t size, const void* iv) override;
    void EncryptBlock(void* block) override;
    void DecryptBlock(void* block) override;

    // Whether this object codes with the processor's AES instructions.
    bool UsesHardware() const noexcept { return hardware_; }

protected:
    bool EncryptChain(uint8_t* data, int64_t count, bool cts) override;
    bool DecryptChain(uint8_t* data, int64_t count, bool cts) override;

private:
    bool hardware_ = false;
    int rounds_ = 10; // RoundCount as the schedule was made for
};

// True when the processor has the AES instructions.
bool RijndaelHardwareSupported() noexcept;
// Lets Rijndael objects constructed from now on use the AES instructions
// (when supported); false forces the portable code. Default true.
void SetRijndaelHardwareAllowed(bool allowed) noexcept;

} // namespace morvel

#pragma once
// Hashes built on the Sapphire II state update: every message byte goes
// through the cipher's encryption step, and the finish absorbs a fixed tail
// (which holds the digest size, so each size gives unrelated digests) while
// XORing the resulting cipher bytes into a 40-byte digest array.
//
// FinishDigest does not clear the digest array: a second finish (the keystream
// of THash) XORs into the previous digest.

#include <cstdint>

#include "crypto/ciphers/sapphire.h"
#include "crypto/hash.h"

namespace morvel {

class THash_Sapphire320 : public THash {
    MORVEL_CRYPT_CLASS(THash_Sapphire320, THash)

public:
    static constexpr int32_t kDigestSize = 40;
    static const uint8_t* SelfTestData() noexcept;

    THash_Sapphire320() noexcept = default;
    ~THash_Sapphire320() override;

    void ResetDigest() override;
    void HashData(const void* data, int64_t size) override;
    void FinishDigest() override;
    uint8_t* DigestBytes() override { return digest_; }

private:
    uint64_t byteCount_ = 0;
    sapphire::State state_ = {};
    uint8_t digest_[40] = {};
};

MORVEL_HASH_SIZE_VARIANT(THash_Sapphire288, THash_Sapphire320, 36);
MORVEL_HASH_SIZE_VARIANT(THash_Sapphire256, THash_Sapphire320, 32);
MORVEL_HASH_SIZE_VARIANT(THash_Sapphire224, THash_Sapphire320, 28);
MORVEL_HASH_SIZE_VARIANT(THash_Sapphire192, THash_Sapphire320, 24);
MORVEL_HASH_SIZE_VARIANT(THash_Sapphire160, THash_Sapphire320, 20);
MORVEL_HASH_SIZE_VARIANT(THash_Sapphire128, THash_Sapphire320, 16);

} // namespace morvel

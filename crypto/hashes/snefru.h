#pragma once
// THash_Snefru: the Snefru compression (8 passes, the standard S-boxes) over
// little-endian words, with a 32-byte message block and sixteen words of
// state whose first eight carry the chaining value and the digest. It is not
// the published Snefru-256: the chaining input is not fed forward, the words
// are little-endian, and the message is padded with zeros only, the length
// going into the last block's final eight bytes.
//
// FinishDigest leaves State and the byte count in place: a HashData after it
// continues the same message from the digest.

#include <cstdint>

#include "crypto/hash.h"

namespace morvel {

class THash_Snefru : public THash {
    MORVEL_CRYPT_CLASS(THash_Snefru, THash)

public:
    static constexpr int32_t kDigestSize = 32;
    static const uint8_t* SelfTestData() noexcept;

    THash_Snefru() noexcept = default;
    ~THash_Snefru() override;

    void ResetDigest() override;
    void HashData(const void* data, int64_t size) override;
    void FinishDigest() override;
    uint8_t* DigestBytes() override { return state_; }

private:
    void Compress(const uint8_t* block) noexcept;

    uint64_t byteCount_ = 0;
    uint8_t block_[32] = {};
    uint8_t state_[64] = {};
};

} // namespace morvel

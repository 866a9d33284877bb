#pragma once
// HAVAL (VERSION 1) over 128-byte blocks and eight 32-bit words of state,
// stored little-endian; the digest is the leading DigestSize bytes of State.
// The pass count follows the digest size (256 bits: 5 passes, 224 and 192: 4,
// 160 and 128: 3). The fold into 160 and 192 bits departs from the published
// tailoring in one mask each, so those two sizes give their own results.
//
// FinishDigest leaves the folded State and the byte count in place: a
// HashData after it continues the same message from there (keystream and
// scramble of THash rely on it).

#include <cstdint>

#include "crypto/hash.h"

namespace morvel {

class THash_Haval256 : public THash {
    MORVEL_CRYPT_CLASS(THash_Haval256, THash)

public:
    static constexpr int32_t kDigestSize = 32;
    static const uint8_t* SelfTestData() noexcept;

    THash_Haval256() noexcept = default;
    ~THash_Haval256() override;

    // Chooses the pass count from the digest size at the first reset and keeps it.
    void ResetDigest() override;
    void HashData(const void* data, int64_t size) override;
    void FinishDigest() override;
    uint8_t* DigestBytes() override { return state_; }

    // 3, 4 or 5 once reset; 0 before.
    int32_t Passes() const noexcept { return passes_; }

private:
    using TCompress = void (*)(uint8_t* state, const uint8_t* block);

    // Sets the pass count when it is not 3, 4 or 5, and its routine.
    void SelectRoutine() noexcept;
    void Fold() noexcept;

    uint64_t byteCount_ = 0;
    uint8_t block_[128] = {};
    uint8_t state_[32] = {};
    int32_t passes_ = 0;
    TCompress compress_ = nullptr;
};

MORVEL_HASH_SIZE_VARIANT(THash_Haval224, THash_Haval256, 28);
MORVEL_HASH_SIZE_VARIANT(THash_Haval192, THash_Haval256, 24);
MORVEL_HASH_SIZE_VARIANT(THash_Haval160, THash_Haval256, 20);
MORVEL_HASH_SIZE_VARIANT(THash_Haval128, THash_Haval256, 16);

} // namespace morvel

#pragma once
// THash_Square: the Square block cipher as a compression function over 16-byte
// blocks. Each block is encrypted under the current 16-byte State as key and
// the result becomes the new State (no feed-forward); before the last key
// addition the low byte of result word j is XORed with byte j of the object's
// Block buffer. Whole blocks are compressed straight from the caller's data
// while Block still holds whatever it held, so the digest depends on how the
// message is cut into HashData calls.
//
// FinishDigest leaves State and the byte count in place: a HashData after it
// continues the same message from the digest.

#include <cstdint>

#include "crypto/hash.h"

namespace morvel {

class THash_Square : public THash {
    MORVEL_CRYPT_CLASS(THash_Square, THash)

public:
    static constexpr int32_t kDigestSize = 16;
    static const uint8_t* SelfTestData() noexcept;

    THash_Square() noexcept = default;
    ~THash_Square() override;

    void ResetDigest() override;
    void HashData(const void* data, int64_t size) override;
    void FinishDigest() override;
    uint8_t* DigestBytes() override { return state_; }

private:
    void Compress(const uint8_t* block) noexcept;

    uint64_t byteCount_ = 0;
    uint8_t block_[16] = {};
    uint8_t state_[16] = {};
};

} // namespace morvel

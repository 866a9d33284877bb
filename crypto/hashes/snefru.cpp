// Snefru's compression (Merkle, 1990) with eight passes.

#include "crypto/hashes/snefru.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "crypto/bit_ops.h"
#include "crypto/hashes/block_buffering.h"
#include "crypto/hashes/snefru_sboxes.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

constexpr int kPasses = 8;
static_assert(std::size(snefru::kSBox) == 2 * kPasses);

// Rotation after each of the four rounds of a pass, bringing every byte of
// every word to the low end once.
constexpr int kRotation[4] = {16, 8, 16, 24};

// Word I's low byte picks an entry of the pass's first or second S-box (by
// bit 1 of I), which is XORed into both neighbours.
template <int I>
inline void Step(uint32_t (&w)[16], const uint32_t* box0, const uint32_t* box1) noexcept
{
    const uint32_t t = ((I >> 1) & 1 ? box1 : box0)[w[I] & 0xFF];
    w[(I + 1) & 15] ^= t;
    w[(I + 15) & 15] ^= t;
}

template <int... I>
inline void Round(uint32_t (&w)[16], const uint32_t* box0, const uint32_t* box1,
                  std::integer_sequence<int, I...>) noexcept
{
    (Step<I>(w, box0, box1), ...);
}

} // namespace

THash_Snefru::~THash_Snefru()
{
    SecureWipe(state_, sizeof state_);
    SecureWipe(block_, sizeof block_);
}

void THash_Snefru::ResetDigest()
{
    std::memset(state_, 0, sizeof state_);
    std::memset(block_, 0, sizeof block_);
    byteCount_ = 0;
    THash::ResetDigest();
}

// Block may lie in the digest's own bytes: it is read before State is written.
void THash_Snefru::Compress(const uint8_t* block) noexcept
{
    uint32_t w[16];
    for (int i = 0; i < 8; ++i)
        w[8 + i] = LoadLE32(block + 4 * i);
    for (int i = 0; i < 8; ++i)
        w[i] = LoadLE32(state_ + 4 * i);

    for (int pass = 0; pass < kPasses; ++pass) {
        const uint32_t* box0 = snefru::kSBox[2 * pass];
        const uint32_t* box1 = snefru::kSBox[2 * pass + 1];
        for (int shift : kRotation) {
            Round(w, box0, box1, std::make_integer_sequence<int, 16>{});
            for (uint32_t& word : w)
                word = RotateRight(word, static_cast<unsigned>(shift));
        }
    }
    // No feed-forward of the chaining input.
    for (int i = 0; i < 8; ++i)
        w[i] ^= w[15 - i];
    for (int i = 0; i < 16; ++i)
        StoreLE32(state_ + 4 * i, w[i]);
}

void THash_Snefru::HashData(const void* data, int64_t size)
{
    AbsorbInBlocks(byteCount_, block_, data, size, [this](const uint8_t* block) { Compress(block); });
}

void THash_Snefru::FinishDigest()
{
    const unsigned r = static_cast<unsigned>(byteCount_ % 32);
    std::memset(block_ + r, 0, 32 - r);
    if (r >= 24) {
        Compress(block_);
        std::memset(block_, 0, sizeof block_);
    }
    StoreLE64(block_ + 24, byteCount_ * 8);
    Compress(block_);
    std::memset(block_, 0, sizeof block_);
    THash::FinishDigest();
}

} // namespace morvel

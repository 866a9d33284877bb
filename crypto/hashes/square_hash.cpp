// Square as a hash, on the cipher's own key schedule and rounds.

#include "crypto/hashes/square_hash.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/ciphers/square.h"
#include "crypto/hashes/block_buffering.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// MD4's initial words.
constexpr uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

} // namespace

THash_Square::~THash_Square()
{
    SecureWipe(state_, sizeof state_);
    SecureWipe(block_, sizeof block_);
}

void THash_Square::ResetDigest()
{
    std::memset(block_, 0, sizeof block_);
    for (int i = 0; i < 4; ++i)
        StoreLE32(state_ + 4 * i, kInitialState[i]);
    byteCount_ = 0;
    THash::ResetDigest();
}

// Block may lie in the digest's own bytes: it is read before State is written.
void THash_Square::Compress(const uint8_t* block) noexcept
{
    square::RoundKeys keys;
    square::ExpandKey(state_, keys);
    uint32_t words[4];
    square::EncryptToLastKey(keys, block, words);
    for (int j = 0; j < 4; ++j)
        StoreLE32(state_ + 4 * j, (words[j] ^ block_[j]) ^ keys.Enc[square::kRounds][j]);
    SecureWipe(&keys, sizeof keys);
    SecureWipe(words, sizeof words);
}

void THash_Square::HashData(const void* data, int64_t size)
{
    AbsorbInBlocks(byteCount_, block_, data, size, [this](const uint8_t* block) { Compress(block); });
}

void THash_Square::FinishDigest()
{
    const unsigned i = static_cast<unsigned>(byteCount_ % 16);
    block_[i] = 0x80;
    std::memset(block_ + i + 1, 0, 15 - i);
    if (i >= 8) {
        Compress(block_);
        std::memset(block_, 0, sizeof block_);
    }
    StoreLE64(block_ + 8, byteCount_ * 8);
    Compress(block_);
    std::memset(block_, 0, sizeof block_);
    THash::FinishDigest();
}

} // namespace morvel

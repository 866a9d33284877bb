// Block buffering, padding and reset shared by the MD4 family.

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/hashes/md4_family.h"
#include "crypto/hashes/md4_family_compress.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// RIPEMD-320's initial words: the first five are RIPEMD-160's and SHA-1's,
// the first four MD4's and MD5's.
// clang-format off
constexpr uint32_t kInitialWords[10] = {
    0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0,
    0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x3C2D1E0F};
// clang-format on

} // namespace

THash_MD4::~THash_MD4()
{
    // Wipes the chaining words, which also hold the digest, and any buffered partial block.
    SecureWipe(state_, sizeof state_);
    SecureWipe(block_, sizeof block_);
}

void THash_MD4::ResetState(const uint32_t (&words)[10]) noexcept
{
    // Drops bytes left over from an earlier message. The words are stored little-endian, which is
    // how the compression functions load them.
    std::memset(block_, 0, sizeof block_);
    for (int i = 0; i < 10; ++i)
        StoreLE32(state_ + 4 * i, words[i]);
    byteCount_ = 0;
}

void THash_MD4::ResetDigest()
{
    ResetState(kInitialWords);
    THash::ResetDigest();
}

void THash_MD4::HashData(const void* data, int64_t size)
{
    if (size <= 0 || !data)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    // pos is the number of bytes already buffered. The total is advanced first, so the paths below
    // need no further bookkeeping.
    const unsigned pos = static_cast<unsigned>(byteCount_ % 64);
    byteCount_ += static_cast<uint64_t>(size);
    if (pos > 0) {
        const unsigned fill = 64 - pos;
        // Example: with 10 bytes buffered and 20 arriving, fill is 54, so the 20 bytes are only
        // appended.
        if (size < fill) {
            std::memcpy(block_ + pos, p, static_cast<size_t>(size));
            return;
        }
        std::memcpy(block_ + pos, p, fill);
        TransformBlock(block_);
        p += fill;
        size -= fill;
    }
    if (size >= 64) {
        const auto blocks = static_cast<std::size_t>(size / 64);
        // Whole blocks are compressed straight from Data. For example, 150 remaining bytes give 2
        // blocks and leave 22 to buffer at offset 0.
        TransformBlocks(p, blocks);
        p += blocks * 64;
        size %= 64;
    }
    std::memcpy(block_, p, static_cast<size_t>(size));
}

void THash_MD4::FinishDigest()
{
    unsigned i = static_cast<unsigned>(byteCount_ % 64);
    block_[i++] = padByte_;
    // The last 8 bytes hold the bit length. With 55 buffered bytes the pad byte goes at 55 and
    // everything fits one block; with 56 or more, the length moves into a second block.
    if (i > 56) {
        std::memset(block_ + i, 0, 64 - i);
        TransformBlock(block_);
        i = 0;
    }
    std::memset(block_ + i, 0, 64 - i);
    const uint64_t bits = byteCount_ * 8;
    if (bigEndian_)
        StoreBE64(block_ + 56, bits);
    else
        StoreLE64(block_ + 56, bits);
    TransformBlock(block_);
    std::memset(block_, 0, sizeof block_);
    // SHA's words were kept little-endian for compression; rewriting them big-endian makes the 20
    // digest bytes read as the standard's output.
    if (bigEndian_)
        for (int w = 0; w < 5; ++w)
            StoreBE32(state_ + 4 * w, LoadLE32(state_ + 4 * w));
    THash::FinishDigest();
}

void THash_MD4::TransformBlock(const uint8_t* block)
{
    Md4Compress(state_, block);
}

bool THash_MD4::ReadsState(const uint8_t* blocks, std::size_t count) const noexcept
{
    // Two half-open ranges intersect when each starts before the other ends; for example, one
    // block at state_ + 16 overlaps.
    const auto begin = reinterpret_cast<std::uintptr_t>(blocks);
    const auto state = reinterpret_cast<std::uintptr_t>(state_);
    return begin < state + sizeof state_ && state < begin + 64 * count;
}

void THash_MD4::TransformBlocks(const uint8_t* blocks, std::size_t count)
{
    // Two cases go one block at a time through the virtual TransformBlock. A subclass that
    // overrides only TransformBlock carries another ClassType. An overlap with state_ cannot go to
    // a run that writes the state back only at the end.
    if (ReadsState(blocks, count) || ClassType() != StaticClass()) {
        for (; count > 0; --count, blocks += 64)
            TransformBlock(blocks);
        return;
    }
    Md4Compress(state_, blocks, count);
}

void THash_MD5::TransformBlock(const uint8_t* block)
{
    Md5Compress(state_, block);
}

void THash_MD5::TransformBlocks(const uint8_t* blocks, std::size_t count)
{
    // The base version then walks block by block through the virtual TransformBlock, because its
    // ClassType test also fails for MD5 and its subclasses.
    if (ReadsState(blocks, count) || ClassType() != StaticClass()) {
        THash_MD4::TransformBlocks(blocks, count);
        return;
    }
    Md5Compress(state_, blocks, count);
}

void THash_RipeMD128::TransformBlock(const uint8_t* block)
{
    RipeMD128Compress(state_, block);
}

void THash_RipeMD160::TransformBlock(const uint8_t* block)
{
    RipeMD160Compress(state_, block);
}

// Eight words, for the two four-word lines. SeparateLinesCompress<4> reads only the first 32
// bytes, so the trailing zeros go unused.
void THash_RipeMD256::ResetDigest()
{
    // clang-format off
    static constexpr uint32_t kWords[10] = {
        0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
        0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0, 0};
    // clang-format on
    ResetState(kWords);
    THash::ResetDigest();
}

void THash_RipeMD256::TransformBlock(const uint8_t* block)
{
    RipeMD256Compress(state_, block);
}

void THash_RipeMD320::TransformBlock(const uint8_t* block)
{
    RipeMD320Compress(state_, block);
}

void THash_SHA::TransformBlock(const uint8_t* block)
{
    ShaCompress(state_, block, 1, rotateExpansion_ != 0);
}

void THash_SHA::TransformBlocks(const uint8_t* blocks, std::size_t count)
{
    ShaCompress(state_, blocks, count, rotateExpansion_ != 0);
}

void THash_SHA1::ResetDigest()
{
    // Set before the shared reset on every reset; it makes ShaCompress choose SHA-1's rotated
    // expansion.
    rotateExpansion_ = 1;
    THash_SHA::ResetDigest();
}

void THash_Tiger::ResetDigest()
{
    // Tiger's three 64-bit initial words, as little-endian 32-bit halves.
    // clang-format off
    static constexpr uint32_t kWords[10] = {
        0x89ABCDEF, 0x01234567, 0x76543210, 0xFEDCBA98, 0xC3B2E187, 0xF096A5B4, 0, 0, 0, 0};
    // clang-format on
    ResetState(kWords);
    // Pass counts outside 3..32, including the default 0, become 3.
    if (passes_ < 3 || passes_ > 32)
        passes_ = 3;
    THash::ResetDigest();
}

void THash_Tiger::TransformBlock(const uint8_t* block)
{
    TigerCompress(state_, block, passes_);
}

} // namespace morvel

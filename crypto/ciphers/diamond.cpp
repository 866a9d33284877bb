// Diamond2 and Diamond2 Lite. The key set-up draws every substitution with a
// running CRC-32 over the key bytes, each later table seeing the key through
// the table made before it; a block then passes, round by round, through the
// tables of its byte positions and a bit permutation that spreads each byte
// over eight neighbours.

#include "crypto/ciphers/diamond.h"

#include <cstring>

#include "crypto/crc.h"

namespace morvel {

namespace {

// Init with key bytes 0, 1, 2, ... (32) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[2][32] = {
    { // Diamond II
        0x20, 0xE6, 0x07, 0x1F, 0xE7, 0x8B, 0x4E, 0xFD, 0x58, 0x3F, 0x48, 0x7E, 0x7C, 0xBE, 0xE2, 0x8F,
        0x9D, 0x2A, 0x19, 0xC5, 0xD6, 0x24, 0x9B, 0x55, 0xA0, 0x48, 0xAB, 0x51, 0xF7, 0x61, 0x7A, 0xA2,
    },
    { // Diamond II Lite
        0x23, 0x91, 0xBD, 0x89, 0x36, 0xEE, 0x45, 0x81, 0x0F, 0xAC, 0x0D, 0xAB, 0x1B, 0x64, 0xD8, 0x10,
        0xA7, 0x1C, 0xC3, 0x97, 0xD9, 0x11, 0x67, 0xF4, 0x21, 0xBF, 0xB2, 0x9D, 0x18, 0x53, 0x8D, 0x1A,
    },
};
// clang-format on

// The pseudo-random source of the key set-up.
class KeyDraw {
public:
    KeyDraw(const uint8_t* key, int32_t size) noexcept : key_(key), size_(size) {}
    ~KeyDraw() { SecureWipe(&crc_, sizeof crc_); }

    // A value in 0..N from the next key bytes, seen through Previous (none for
    // the first table).
    uint32_t Next(uint32_t n, const uint8_t* previous) noexcept
    {
        if (n == 0)
            return 0;
        uint32_t mask = 0;
        for (uint32_t v = n; v > 0; v >>= 1)
            mask = (mask << 1) | 1;
        uint32_t r = 0;
        int draws = 0;
        do {
            // An empty key reads as one zero byte.
            const uint8_t b = size_ > 0 ? key_[index_] : 0;
            Feed(previous ? previous[b] : b);
            if (++index_ >= size_) {
                index_ = 0;
                Feed(static_cast<uint8_t>(size_));
                Feed(static_cast<uint8_t>(size_ >> 8));
            }
            r = crc_ & mask;
            // Bounded: after 97 draws an out-of-range value is folded back.
            if (++draws > 97 && r > n)
                r -= n;
        } while (r > n);
        return r;
    }

private:
    void Feed(uint8_t b) noexcept { crc_ = Crc32Update(crc_, &b, 1); }

    const uint8_t* key_;
    int32_t size_;
    int32_t index_ = 0;
    uint32_t crc_ = 0xFFFFFFFF;
};

// Places 255 down to 0, each into a drawn one of the slots still free.
void MakePermutation(KeyDraw& draw, uint8_t* permutation, const uint8_t* previous) noexcept
{
    uint8_t free[256]; // the free slots in ascending order
    for (int i = 0; i < 256; ++i)
        free[i] = static_cast<uint8_t>(i);
    for (int n = 255; n >= 0; --n) {
        const uint32_t r = draw.Next(static_cast<uint32_t>(n), previous);
        permutation[free[r]] = static_cast<uint8_t>(n);
        std::memmove(free + r, free + r + 1, static_cast<std::size_t>(n) - r);
    }
}

// Output byte j takes bit i from input byte (j + i) mod Size.
void PermuteBits(uint8_t* block, int size) noexcept
{
    uint8_t in[16];
    for (int j = 0; j < size; ++j)
        in[j] = block[j];
    for (int j = 0; j < size; ++j) {
        uint8_t out = 0;
        for (int i = 0; i < 8; ++i)
            out |= in[(j + i) % size] & (1 << i);
        block[j] = out;
    }
}

void UnpermuteBits(uint8_t* block, int size) noexcept
{
    uint8_t in[16];
    for (int j = 0; j < size; ++j)
        in[j] = block[j];
    for (int m = 0; m < size; ++m) {
        uint8_t out = 0;
        for (int i = 0; i < 8; ++i)
            out |= in[(m - i + 2 * size) % size] & (1 << i);
        block[m] = out;
    }
}

} // namespace

const uint8_t* TCipher_Diamond2::SelfTestData() noexcept
{
    return kSelfTest[0];
}

void TCipher_Diamond2::SetRounds(int32_t n)
{
    rounds_ = n >= 5 && n <= 15 ? n : 10;
}

void TCipher_Diamond2::WipeKeyState()
{
    TCipher::WipeKeyState();
    forward_.clear();
    inverse_.clear();
    tableRounds_ = 0;
}

void TCipher_Diamond2::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    SetRounds(rounds_);
    tableRounds_ = rounds_;
    const std::size_t tables = static_cast<std::size_t>(rounds_) * static_cast<std::size_t>(BlockSize());
    forward_.resize(tables * 256);
    inverse_.resize(tables * 256);
    KeyDraw draw(static_cast<const uint8_t*>(key), size);
    const uint8_t* previous = nullptr;
    for (std::size_t t = 0; t < tables; ++t) {
        uint8_t* permutation = forward_.data() + t * 256;
        MakePermutation(draw, permutation, previous);
        uint8_t* inverse = inverse_.data() + t * 256;
        for (int v = 0; v < 256; ++v)
            inverse[permutation[v]] = static_cast<uint8_t>(v);
        previous = permutation;
    }
    EndInit(iv);
}

void TCipher_Diamond2::EncryptBlock(void* block)
{
    // A wiped cipher has no tables (the base refuses to code with it); a
    // later SetRounds takes effect at the next Init.
    if (forward_.empty())
        return;
    auto* b = static_cast<uint8_t*>(block);
    const int size = BlockSize();
    const uint8_t* table = forward_.data();
    for (int round = 0; round < tableRounds_; ++round) {
        for (int j = 0; j < size; ++j, table += 256)
            b[j] = table[b[j]];
        if (round < tableRounds_ - 1)
            PermuteBits(b, size);
    }
}

void TCipher_Diamond2::DecryptBlock(void* block)
{
    if (inverse_.empty())
        return;
    auto* b = static_cast<uint8_t*>(block);
    const int size = BlockSize();
    for (int round = tableRounds_ - 1; round >= 0; --round) {
        if (round < tableRounds_ - 1)
            UnpermuteBits(b, size);
        const uint8_t* table = inverse_.data() + static_cast<std::size_t>(round) * size * 256;
        for (int j = 0; j < size; ++j, table += 256)
            b[j] = table[b[j]];
    }
}

const uint8_t* TCipher_Diamond2Lite::SelfTestData() noexcept
{
    return kSelfTest[1];
}

void TCipher_Diamond2Lite::SetRounds(int32_t n)
{
    rounds_ = n >= 4 && n <= 30 ? n : 10;
}

} // namespace morvel

// GOST 28147-89 in simple substitution mode. The round function runs through
// four byte-wide tables that hold two S-boxes each with the 11-bit rotation
// already applied.

#include "crypto/ciphers/gost.h"

#include <array>
#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// clang-format off
// K1 substitutes the lowest four bits of the sum, K8 the highest.
constexpr uint8_t kSBox[8][16] = {
    { 4, 10,  9,  2, 13,  8,  0, 14,  6, 11,  1, 12,  7, 15,  5,  3},
    {14, 11,  4, 12,  6, 13, 15, 10,  2,  3,  8,  1,  0,  7,  5,  9},
    { 5,  8,  1, 13, 10,  3,  4,  2, 14, 15, 12,  7,  6,  0,  9, 11},
    { 7, 13, 10,  1,  0,  8,  9, 15, 14,  4,  6, 12, 11,  2,  5,  3},
    { 6, 12,  7,  1,  5, 15, 13,  8,  4, 10,  9, 14,  0,  3, 11,  2},
    { 4, 11, 10,  0,  7,  2,  1, 13,  3,  6,  8,  5,  9, 12, 15, 14},
    {13, 11,  4,  1,  3, 15,  5,  9,  0, 10, 14,  7,  6,  8,  2, 12},
    { 1, 15, 13,  0,  5,  7, 10,  4,  9,  2,  3, 14,  6, 11,  8, 12},
};

// Init with key bytes 0, 1, 2, ... (32) and no vector, then cmCTS encryption
// of the bytes 0..31.
constexpr uint8_t kSelfTest[32] = {
    0xBA, 0x88, 0xB4, 0x6F, 0x55, 0x32, 0x4B, 0x01,
    0xE7, 0xCA, 0x8E, 0xAB, 0x82, 0x5A, 0xEF, 0x64,
    0x13, 0xD4, 0x55, 0xA0, 0x5A, 0x82, 0x6A, 0xB2,
    0x4E, 0x56, 0x97, 0x55, 0x50, 0x88, 0x54, 0x03,
};
// clang-format on

constexpr std::array<std::array<uint32_t, 256>, 4> MakeTables()
{
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int b = 0; b < 4; ++b)
        for (int x = 0; x < 256; ++x) {
            const uint32_t s = uint32_t(kSBox[2 * b][x & 15]) | (uint32_t(kSBox[2 * b + 1][x >> 4]) << 4);
            t[b][x] = RotateLeft(s << (8 * b), 11);
        }
    return t;
}

constexpr auto kTables = MakeTables();

struct GostKey {
    uint32_t Word[8];
};
static_assert(sizeof(GostKey) == TCipher_Gost::ClassSizes().KeyScheduleSize);

inline uint32_t F(uint32_t x) noexcept
{
    return kTables[0][x & 0xFF] ^ kTables[1][(x >> 8) & 0xFF] ^ kTables[2][(x >> 16) & 0xFF] ^ kTables[3][x >> 24];
}

// Key word of each of the 32 rounds: 0-7 three times, then 7 down to 0.
constexpr int KeyIndex(int round) noexcept
{
    return round < 24 ? round % 8 : 31 - round;
}

// One block over its little-endian words, the 32 rounds unrolled so that
// every key index is fixed.
template <bool Decrypting>
inline void CodeWords(const uint32_t* k, TChainWords<8>& w) noexcept
{
    uint32_t n1 = w.LE(0), n2 = w.LE(1);
#pragma GCC unroll 16
    for (int step = 0; step < 32; step += 2) {
        const int round = Decrypting ? 31 - step : step;
        const int next = Decrypting ? round - 1 : round + 1;
        n2 ^= F(n1 + k[KeyIndex(round)]);
        n1 ^= F(n2 + k[KeyIndex(next)]);
    }
    w.SetLE(0, n2);
    w.SetLE(1, n1);
}

template <bool Decrypting>
inline void CodeBlock(const uint32_t* k, void* block) noexcept
{
    TChainWords<8> w;
    w.Load(static_cast<uint8_t*>(block));
    CodeWords<Decrypting>(k, w);
    w.Store(static_cast<uint8_t*>(block));
}

} // namespace

const uint8_t* TCipher_Gost::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Gost::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    uint32_t* k = ScheduleAs<GostKey>().Word;
    uint8_t padded[32] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    for (int i = 0; i < 8; ++i)
        k[i] = LoadLE32(padded + 4 * i);
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_Gost::EncryptBlock(void* block)
{
    CodeBlock<false>(ScheduleAs<GostKey>().Word, block);
}

void TCipher_Gost::DecryptBlock(void* block)
{
    CodeBlock<true>(ScheduleAs<GostKey>().Word, block);
}

bool TCipher_Gost::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const uint32_t* k = ScheduleAs<GostKey>().Word;
    EncryptChainRun<8>(data, count, cts, ChainRegister(), [k](TChainWords<8>& w) { CodeWords<false>(k, w); });
    return true;
}

bool TCipher_Gost::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const uint32_t* k = ScheduleAs<GostKey>().Word;
    DecryptChainRun<8>(data, count, cts, ChainRegister(), [k](TChainWords<8>& w) { CodeWords<true>(k, w); });
    return true;
}

} // namespace morvel

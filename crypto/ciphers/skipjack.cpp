// Skipjack (NSA, declassified 1998). The block is four big-endian 16-bit
// words w1..w4; eight rounds of rule A, eight of rule B, and again.

#include "crypto/ciphers/skipjack.h"

#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/chain_run.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// The published F table.
// clang-format off
constexpr uint8_t kF[256] = {
    0xA3, 0xD7, 0x09, 0x83, 0xF8, 0x48, 0xF6, 0xF4, 0xB3, 0x21, 0x15, 0x78, 0x99, 0xB1, 0xAF, 0xF9,
    0xE7, 0x2D, 0x4D, 0x8A, 0xCE, 0x4C, 0xCA, 0x2E, 0x52, 0x95, 0xD9, 0x1E, 0x4E, 0x38, 0x44, 0x28,
    0x0A, 0xDF, 0x02, 0xA0, 0x17, 0xF1, 0x60, 0x68, 0x12, 0xB7, 0x7A, 0xC3, 0xE9, 0xFA, 0x3D, 0x53,
    0x96, 0x84, 0x6B, 0xBA, 0xF2, 0x63, 0x9A, 0x19, 0x7C, 0xAE, 0xE5, 0xF5, 0xF7, 0x16, 0x6A, 0xA2,
    0x39, 0xB6, 0x7B, 0x0F, 0xC1, 0x93, 0x81, 0x1B, 0xEE, 0xB4, 0x1A, 0xEA, 0xD0, 0x91, 0x2F, 0xB8,
    0x55, 0xB9, 0xDA, 0x85, 0x3F, 0x41, 0xBF, 0xE0, 0x5A, 0x58, 0x80, 0x5F, 0x66, 0x0B, 0xD8, 0x90,
    0x35, 0xD5, 0xC0, 0xA7, 0x33, 0x06, 0x65, 0x69, 0x45, 0x00, 0x94, 0x56, 0x6D, 0x98, 0x9B, 0x76,
    0x97, 0xFC, 0xB2, 0xC2, 0xB0, 0xFE, 0xDB, 0x20, 0xE1, 0xEB, 0xD6, 0xE4, 0xDD, 0x47, 0x4A, 0x1D,
    0x42, 0xED, 0x9E, 0x6E, 0x49, 0x3C, 0xCD, 0x43, 0x27, 0xD2, 0x07, 0xD4, 0xDE, 0xC7, 0x67, 0x18,
    0x89, 0xCB, 0x30, 0x1F, 0x8D, 0xC6, 0x8F, 0xAA, 0xC8, 0x74, 0xDC, 0xC9, 0x5D, 0x5C, 0x31, 0xA4,
    0x70, 0x88, 0x61, 0x2C, 0x9F, 0x0D, 0x2B, 0x87, 0x50, 0x82, 0x54, 0x64, 0x26, 0x7D, 0x03, 0x40,
    0x34, 0x4B, 0x1C, 0x73, 0xD1, 0xC4, 0xFD, 0x3B, 0xCC, 0xFB, 0x7F, 0xAB, 0xE6, 0x3E, 0x5B, 0xA5,
    0xAD, 0x04, 0x23, 0x9C, 0x14, 0x51, 0x22, 0xF0, 0x29, 0x79, 0x71, 0x7E, 0xFF, 0x8C, 0x0E, 0xE2,
    0x0C, 0xEF, 0xBC, 0x72, 0x75, 0x6F, 0x37, 0xA1, 0xEC, 0xD3, 0x8E, 0x62, 0x8B, 0x86, 0x10, 0xE8,
    0x08, 0x77, 0x11, 0xBE, 0x92, 0x4F, 0x24, 0xC5, 0x32, 0x36, 0x9D, 0xCF, 0xF3, 0xA6, 0xBB, 0xAC,
    0x5E, 0x6C, 0xA9, 0x13, 0x57, 0x25, 0xB5, 0xE3, 0xBD, 0xA8, 0x3A, 0x01, 0x05, 0x59, 0x2A, 0x46,
};
// clang-format on

using Tables = uint8_t[10][256];
static_assert(sizeof(Tables) == TCipher_Skipjack::ClassSizes().KeyScheduleSize);

// The permutation G of step k (0..31): four Feistel rounds on the two bytes
// of W with key bytes 4k .. 4k+3 (mod 10).
inline uint16_t G(const Tables& t, int k, uint16_t w) noexcept
{
    uint8_t g1 = static_cast<uint8_t>(w >> 8), g2 = static_cast<uint8_t>(w);
    const int i = (4 * k) % 10;
    g1 ^= t[i][g2];
    g2 ^= t[(i + 1) % 10][g1];
    g1 ^= t[(i + 2) % 10][g2];
    g2 ^= t[(i + 3) % 10][g1];
    return static_cast<uint16_t>((g1 << 8) | g2);
}

inline uint16_t GInverse(const Tables& t, int k, uint16_t w) noexcept
{
    uint8_t g1 = static_cast<uint8_t>(w >> 8), g2 = static_cast<uint8_t>(w);
    const int i = (4 * k) % 10;
    g2 ^= t[(i + 3) % 10][g1];
    g1 ^= t[(i + 2) % 10][g2];
    g2 ^= t[(i + 1) % 10][g1];
    g1 ^= t[i][g2];
    return static_cast<uint16_t>((g1 << 8) | g2);
}

// Steps 0-7 and 16-23 follow rule A, the others rule B.
constexpr bool RuleA(int k) noexcept
{
    return (k / 8) % 2 == 0;
}

// Init with key bytes 0, 1, 2, ... (10) and no vector, then cmCTS encryption
// of the bytes 0..31.
// clang-format off
constexpr uint8_t kSelfTest[32] = {
    0x4F, 0xF2, 0x39, 0x58, 0x4A, 0x90, 0x7F, 0x67,
    0xE1, 0xC7, 0xCD, 0xEE, 0x31, 0xB3, 0xD6, 0x5C,
    0x54, 0x91, 0xA2, 0x42, 0x4F, 0xE4, 0xEB, 0x21,
    0x49, 0x20, 0x77, 0x08, 0x0B, 0x65, 0x26, 0x4A,
};
// clang-format on

// One block over its big-endian words (two 16-bit words in each), the 32
// steps unrolled so that every rule is fixed.
inline void EncryptWords(const Tables& t, TChainWords<8>& w) noexcept
{
    const uint32_t a = w.BE(0), b = w.BE(1);
    uint16_t w1 = uint16_t(a >> 16), w2 = uint16_t(a), w3 = uint16_t(b >> 16), w4 = uint16_t(b);
#pragma GCC unroll 32
    for (int k = 0; k < 32; ++k) {
        const auto counter = static_cast<uint16_t>(k + 1);
        const uint16_t g = G(t, k, w1);
        if (RuleA(k)) {
            const uint16_t n1 = static_cast<uint16_t>(g ^ w4 ^ counter);
            w4 = w3, w3 = w2, w2 = g, w1 = n1;
        } else {
            const uint16_t n3 = static_cast<uint16_t>(w2 ^ w1 ^ counter);
            w1 = w4, w4 = w3, w3 = n3, w2 = g;
        }
    }
    w.SetBE(0, uint32_t(w1) << 16 | w2);
    w.SetBE(1, uint32_t(w3) << 16 | w4);
}

inline void DecryptWords(const Tables& t, TChainWords<8>& w) noexcept
{
    const uint32_t a = w.BE(0), b = w.BE(1);
    uint16_t w1 = uint16_t(a >> 16), w2 = uint16_t(a), w3 = uint16_t(b >> 16), w4 = uint16_t(b);
#pragma GCC unroll 32
    for (int k = 31; k >= 0; --k) {
        const auto counter = static_cast<uint16_t>(k + 1);
        const uint16_t x = GInverse(t, k, w2);
        if (RuleA(k)) {
            // w1' = G(w1) ^ w4 ^ c, w2' = G(w1), w3' = w2, w4' = w3
            const uint16_t o4 = static_cast<uint16_t>(w1 ^ w2 ^ counter);
            w1 = x, w2 = w3, w3 = w4, w4 = o4;
        } else {
            // w1' = w4, w2' = G(w1), w3' = w2 ^ w1 ^ c, w4' = w3
            const uint16_t o2 = static_cast<uint16_t>(w3 ^ x ^ counter);
            w3 = w4, w4 = w1, w1 = x, w2 = o2;
        }
    }
    w.SetBE(0, uint32_t(w1) << 16 | w2);
    w.SetBE(1, uint32_t(w3) << 16 | w4);
}

} // namespace

const uint8_t* TCipher_Skipjack::SelfTestData() noexcept
{
    return kSelfTest;
}

void TCipher_Skipjack::Init(const void* key, int32_t size, const void* iv)
{
    BeginInit(size);
    uint8_t padded[10] = {};
    if (size > 0)
        std::memcpy(padded, key, static_cast<std::size_t>(size));
    auto& t = ScheduleAs<Tables>();
    for (int k = 0; k < 10; ++k)
        for (int x = 0; x < 256; ++x)
            t[k][x] = kF[x ^ padded[k]];
    SecureWipe(padded, sizeof padded);
    EndInit(iv);
}

void TCipher_Skipjack::EncryptBlock(void* block)
{
    const auto& t = ScheduleAs<Tables>();
    TChainWords<8> w;
    w.Load(static_cast<uint8_t*>(block));
    EncryptWords(t, w);
    w.Store(static_cast<uint8_t*>(block));
}

void TCipher_Skipjack::DecryptBlock(void* block)
{
    const auto& t = ScheduleAs<Tables>();
    TChainWords<8> w;
    w.Load(static_cast<uint8_t*>(block));
    DecryptWords(t, w);
    w.Store(static_cast<uint8_t*>(block));
}

bool TCipher_Skipjack::EncryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& t = ScheduleAs<Tables>();
    EncryptChainRun<8>(data, count, cts, ChainRegister(), [&](TChainWords<8>& w) { EncryptWords(t, w); });
    return true;
}

bool TCipher_Skipjack::DecryptChain(uint8_t* data, int64_t count, bool cts)
{
    const auto& t = ScheduleAs<Tables>();
    DecryptChainRun<8>(data, count, cts, ChainRegister(), [&](TChainWords<8>& w) { DecryptWords(t, w); });
    return true;
}

} // namespace morvel

// DES with combined S-box and permutation tables: each of the eight tables
// maps a 6-bit group straight to the permuted 32-bit contribution of its
// S-box, so a round is eight lookups. Bit numbers below are FIPS 46's, 1 for
// the most significant bit.

#include "crypto/ciphers/des_core.h"

#include <array>

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// clang-format off
constexpr uint8_t kSBox[8][64] = {
    {14,  4, 13,  1,  2, 15, 11,  8,  3, 10,  6, 12,  5,  9,  0,  7,
      0, 15,  7,  4, 14,  2, 13,  1, 10,  6, 12, 11,  9,  5,  3,  8,
      4,  1, 14,  8, 13,  6,  2, 11, 15, 12,  9,  7,  3, 10,  5,  0,
     15, 12,  8,  2,  4,  9,  1,  7,  5, 11,  3, 14, 10,  0,  6, 13},
    {15,  1,  8, 14,  6, 11,  3,  4,  9,  7,  2, 13, 12,  0,  5, 10,
      3, 13,  4,  7, 15,  2,  8, 14, 12,  0,  1, 10,  6,  9, 11,  5,
      0, 14,  7, 11, 10,  4, 13,  1,  5,  8, 12,  6,  9,  3,  2, 15,
     13,  8, 10,  1,  3, 15,  4,  2, 11,  6,  7, 12,  0,  5, 14,  9},
    {10,  0,  9, 14,  6,  3, 15,  5,  1, 13, 12,  7, 11,  4,  2,  8,
     13,  7,  0,  9,  3,  4,  6, 10,  2,  8,  5, 14, 12, 11, 15,  1,
     13,  6,  4,  9,  8, 15,  3,  0, 11,  1,  2, 12,  5, 10, 14,  7,
      1, 10, 13,  0,  6,  9,  8,  7,  4, 15, 14,  3, 11,  5,  2, 12},
    { 7, 13, 14,  3,  0,  6,  9, 10,  1,  2,  8,  5, 11, 12,  4, 15,
     13,  8, 11,  5,  6, 15,  0,  3,  4,  7,  2, 12,  1, 10, 14,  9,
     10,  6,  9,  0, 12, 11,  7, 13, 15,  1,  3, 14,  5,  2,  8,  4,
      3, 15,  0,  6, 10,  1, 13,  8,  9,  4,  5, 11, 12,  7,  2, 14},
    { 2, 12,  4,  1,  7, 10, 11,  6,  8,  5,  3, 15, 13,  0, 14,  9,
     14, 11,  2, 12,  4,  7, 13,  1,  5,  0, 15, 10,  3,  9,  8,  6,
      4,  2,  1, 11, 10, 13,  7,  8, 15,  9, 12,  5,  6,  3,  0, 14,
     11,  8, 12,  7,  1, 14,  2, 13,  6, 15,  0,  9, 10,  4,  5,  3},
    {12,  1, 10, 15,  9,  2,  6,  8,  0, 13,  3,  4, 14,  7,  5, 11,
     10, 15,  4,  2,  7, 12,  9,  5,  6,  1, 13, 14,  0, 11,  3,  8,
      9, 14, 15,  5,  2,  8, 12,  3,  7,  0,  4, 10,  1, 13, 11,  6,
      4,  3,  2, 12,  9,  5, 15, 10, 11, 14,  1,  7,  6,  0,  8, 13},
    { 4, 11,  2, 14, 15,  0,  8, 13,  3, 12,  9,  7,  5, 10,  6,  1,
     13,  0, 11,  7,  4,  9,  1, 10, 14,  3,  5, 12,  2, 15,  8,  6,
      1,  4, 11, 13, 12,  3,  7, 14, 10, 15,  6,  8,  0,  5,  9,  2,
      6, 11, 13,  8,  1,  4, 10,  7,  9,  5,  0, 15, 14,  2,  3, 12},
    {13,  2,  8,  4,  6, 15, 11,  1, 10,  9,  3, 14,  5,  0, 12,  7,
      1, 15, 13,  8, 10,  3,  7,  4, 12,  5,  6, 11,  0, 14,  9,  2,
      7, 11,  4,  1,  9, 12, 14,  2,  0,  6, 10, 13, 15,  3,  5,  8,
      2,  1, 14,  7,  4, 10,  8, 13, 15, 12,  9,  0,  3,  5,  6, 11},
};

// The permutation P after the S-boxes: output bit k is input bit kP[k - 1].
constexpr uint8_t kP[32] = {
    16,  7, 20, 21, 29, 12, 28, 17,  1, 15, 23, 26,  5, 18, 31, 10,
     2,  8, 24, 14, 32, 27,  3,  9, 19, 13, 30,  6, 22, 11,  4, 25,
};

// Permuted choice 1: the 56 key bits (parity bits 8, 16, ... left out).
constexpr uint8_t kPC1[56] = {
    57, 49, 41, 33, 25, 17,  9,  1, 58, 50, 42, 34, 26, 18,
    10,  2, 59, 51, 43, 35, 27, 19, 11,  3, 60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15,  7, 62, 54, 46, 38, 30, 22,
    14,  6, 61, 53, 45, 37, 29, 21, 13,  5, 28, 20, 12,  4,
};

// Permuted choice 2: the 48 subkey bits from the two 28-bit halves.
constexpr uint8_t kPC2[48] = {
    14, 17, 11, 24,  1,  5,  3, 28, 15,  6, 21, 10,
    23, 19, 12,  4, 26,  8, 16,  7, 27, 20, 13,  2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// clang-format on

constexpr std::array<std::array<uint32_t, 64>, 8> MakeSpTables()
{
    std::array<std::array<uint32_t, 64>, 8> sp{};
    for (int box = 0; box < 8; ++box) {
        for (int v = 0; v < 64; ++v) {
            // The outer bits of the group pick the row, the inner four the column.
            const int row = ((v >> 4) & 2) | (v & 1);
            const int column = (v >> 1) & 15;
            const uint32_t raw = uint32_t(kSBox[box][row * 16 + column]) << (28 - 4 * box);
            uint32_t permuted = 0;
            for (int k = 0; k < 32; ++k)
                permuted |= ((raw >> (32 - kP[k])) & 1u) << (31 - k);
            sp[box][v] = permuted;
        }
    }
    return sp;
}

constexpr auto kSp = MakeSpTables();

// Exchanges the bits of A selected by Mask shl Shift with the bits of B
// selected by Mask; five of these make the initial permutation.
inline void SwapBits(uint32_t& a, uint32_t& b, unsigned shift, uint32_t mask) noexcept
{
    const uint32_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

inline void InitialPermutation(uint32_t& l, uint32_t& r) noexcept
{
    SwapBits(l, r, 4, 0x0F0F0F0F);
    SwapBits(l, r, 16, 0x0000FFFF);
    SwapBits(r, l, 2, 0x33333333);
    SwapBits(r, l, 8, 0x00FF00FF);
    SwapBits(l, r, 1, 0x55555555);
}

inline void FinalPermutation(uint32_t& l, uint32_t& r) noexcept
{
    SwapBits(l, r, 1, 0x55555555);
    SwapBits(r, l, 8, 0x00FF00FF);
    SwapBits(r, l, 2, 0x33333333);
    SwapBits(l, r, 16, 0x0000FFFF);
    SwapBits(l, r, 4, 0x0F0F0F0F);
}

// The expansion E as rotations: group j (0..7) is bits 4j .. 4j + 5 of R,
// wrapping from bit 32 to bit 1.
inline uint32_t RoundFunction(uint32_t r, const uint8_t* k) noexcept
{
    return kSp[0][(RotateRight(r, 1) >> 26) ^ k[0]] | kSp[1][(RotateLeft(r, 3) >> 26) ^ k[1]] |
           kSp[2][(RotateLeft(r, 7) >> 26) ^ k[2]] | kSp[3][(RotateLeft(r, 11) >> 26) ^ k[3]] |
           kSp[4][(RotateLeft(r, 15) >> 26) ^ k[4]] | kSp[5][(RotateLeft(r, 19) >> 26) ^ k[5]] |
           kSp[6][(RotateLeft(r, 23) >> 26) ^ k[6]] | kSp[7][(RotateLeft(r, 27) >> 26) ^ k[7]];
}

} // namespace

void MakeDesSchedule(const uint8_t* key, bool decrypt, DesSchedule& schedule) noexcept
{
    uint64_t k = LoadBE64(key);
    uint32_t c = 0, d = 0; // the two 28-bit halves after PC1
    for (int i = 0; i < 28; ++i) {
        c = (c << 1) | uint32_t((k >> (64 - kPC1[i])) & 1);
        d = (d << 1) | uint32_t((k >> (64 - kPC1[i + 28])) & 1);
    }
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t cd = (uint64_t(c) << 28) | d;
        uint8_t* subkey = schedule.Subkey[decrypt ? 15 - round : round];
        for (int g = 0; g < 8; ++g) {
            uint8_t group = 0;
            for (int b = 0; b < 6; ++b)
                group = static_cast<uint8_t>((group << 1) | ((cd >> (56 - kPC2[g * 6 + b])) & 1));
            subkey[g] = group;
        }
        SecureWipe(&cd, sizeof cd);
    }
    SecureWipe(&k, sizeof k);
    SecureWipe(&c, sizeof c);
    SecureWipe(&d, sizeof d);
}

void DesCryptBlock(const DesSchedule& schedule, uint8_t* block) noexcept
{
    uint32_t l = LoadBE32(block), r = LoadBE32(block + 4);
    InitialPermutation(l, r);
    for (int round = 0; round < 16; round += 2) {
        l ^= RoundFunction(r, schedule.Subkey[round]);
        r ^= RoundFunction(l, schedule.Subkey[round + 1]);
    }
    FinalPermutation(r, l);
    StoreBE32(block, r);
    StoreBE32(block + 4, l);
}

} // namespace morvel

#pragma once
// The DES block function (FIPS 46) shared by every DES variant: single,
// two- and three-key triple DES, their wide forms and DESX. The rounds are
// inline here so that chain runs and the triple forms compile into one
// loop: combined S-box and permutation tables map each 6-bit group straight
// to the permuted 32-bit contribution of its S-box, so a round is eight
// lookups. Bit numbers below are FIPS 46's, 1 for the most significant bit.

#include <array>
#include <cstdint>

#include "crypto/bit_ops.h"

namespace morvel {

// One DES key schedule in the order it is applied: per round the even
// 6-bit subkey groups at bits 26, 18, 10 and 2 of the first word, the odd
// ones at the same places of the second. A decryption schedule is the
// encryption schedule in reverse round order.
struct DesSchedule {
    uint32_t Subkey[16][2];
};
static_assert(sizeof(DesSchedule) == 128);

// The schedule of an 8-byte key (parity bits ignored); Decrypt reverses the
// round order.
void MakeDesSchedule(const uint8_t* key, bool decrypt, DesSchedule& schedule) noexcept;

// DES of one 8-byte block in place; the block is two big-endian words.
void DesCryptBlock(const DesSchedule& schedule, uint8_t* block) noexcept;

namespace des_detail {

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
// clang-format on

// Table Box maps a byte whose top six bits are that S-box's 6-bit group to
// the box's permuted contribution, rotated right by 1 bit like the halves
// the rounds work on. A byte index costs one zero-extending move where a
// 6-bit index costs a shift and a mask.
consteval std::array<std::array<uint32_t, 256>, 8> MakeSpTables()
{
    std::array<std::array<uint32_t, 256>, 8> sp{};
    for (int box = 0; box < 8; ++box) {
        for (int byte = 0; byte < 256; ++byte) {
            const int v = byte >> 2;
            // The outer bits of the group pick the row, the inner four the column.
            const int row = ((v >> 4) & 2) | (v & 1);
            const int column = (v >> 1) & 15;
            const uint32_t raw = uint32_t(kSBox[box][row * 16 + column]) << (28 - 4 * box);
            uint32_t permuted = 0;
            for (int k = 0; k < 32; ++k)
                permuted |= ((raw >> (32 - kP[k])) & 1u) << (31 - k);
            sp[box][byte] = (permuted >> 1) | (permuted << 31);
        }
    }
    return sp;
}

inline constexpr auto kSp = MakeSpTables();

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
// wrapping from bit 32 to bit 1, which is the top six bits of R rotated left
// by 4j - 1. The rounds keep both halves rotated right by 1 (R' below), so
// the even groups sit in the top six bits of the four bytes of R' and the
// odd ones in those of R' rotated left by 4, where the two subkey words
// hold them: one rotation and two xors per round.
inline uint32_t RoundFunction(uint32_t rotated, const uint32_t* k) noexcept
{
    const uint32_t even = rotated ^ k[0];
    const uint32_t odd = RotateLeft(rotated, 4) ^ k[1];
    return kSp[0][even >> 24] | kSp[2][uint8_t(even >> 16)] | kSp[4][uint8_t(even >> 8)] | kSp[6][uint8_t(even)] |
           kSp[1][odd >> 24] | kSp[3][uint8_t(odd >> 16)] | kSp[5][uint8_t(odd >> 8)] | kSp[7][uint8_t(odd)];
}

// Sixteen rounds over the rotated halves, without the final exchange.
inline void DesRounds(const DesSchedule& schedule, uint32_t& l, uint32_t& r) noexcept
{
#pragma GCC unroll 8
    for (int round = 0; round < 16; round += 2) {
        l ^= RoundFunction(r, schedule.Subkey[round]);
        r ^= RoundFunction(l, schedule.Subkey[round + 1]);
    }
}

} // namespace des_detail

// Stages DES passes over the words of one 8-byte block (the big-endian
// words of its two halves), each with its own schedule. Between stages the
// final permutation of one and the initial permutation of the next cancel
// out, so they run once per block whatever the number of stages.
template <int Stages>
inline void DesCryptWords(const DesSchedule* const (&schedules)[Stages], uint32_t& left, uint32_t& right) noexcept
{
    uint32_t l = left, r = right;
    des_detail::InitialPermutation(l, r);
    l = RotateRight(l, 1);
    r = RotateRight(r, 1);
    for (int s = 0; s < Stages; ++s) {
        des_detail::DesRounds(*schedules[s], l, r);
        const uint32_t t = l;
        l = r;
        r = t;
    }
    l = RotateLeft(l, 1);
    r = RotateLeft(r, 1);
    des_detail::FinalPermutation(l, r);
    left = l;
    right = r;
}

} // namespace morvel

#pragma once
// The two parallel lines shared by RIPEMD-128/160/256/320: message word order,
// rotation amounts, constants and the step of a four- or five-word line.
// Steps are written once and unrolled at compile time; the working words stay
// in fixed slots while their roles (A, B, C, ...) rotate by one slot per step.

#include <array>
#include <cstdint>
#include <utility>

#include "crypto/bit_ops.h"

namespace morvel::ripemd {

// clang-format off
inline constexpr std::array<uint8_t, 80> kLeftWord = {
     0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
     7,  4, 13,  1, 10,  6, 15,  3, 12,  0,  9,  5,  2, 14, 11,  8,
     3, 10, 14,  4,  9, 15,  8,  1,  2,  7,  0,  6, 13, 11,  5, 12,
     1,  9, 11, 10,  0,  8, 12,  4, 13,  3,  7, 15, 14,  5,  6,  2,
     4,  0,  5,  9,  7, 12,  2, 10, 14,  1,  3,  8, 11,  6, 15, 13};
inline constexpr std::array<uint8_t, 80> kRightWord = {
     5, 14,  7,  0,  9,  2, 11,  4, 13,  6, 15,  8,  1, 10,  3, 12,
     6, 11,  3,  7,  0, 13,  5, 10, 14, 15,  8, 12,  4,  9,  1,  2,
    15,  5,  1,  3,  7, 14,  6,  9, 11,  8, 12,  2, 10,  0,  4, 13,
     8,  6,  4,  1,  3, 11, 15,  0,  5, 12,  2, 13,  9,  7, 10, 14,
    12, 15, 10,  4,  1,  5,  8,  7,  6,  2, 13, 14,  0,  3,  9, 11};
inline constexpr std::array<uint8_t, 80> kLeftShift = {
    11, 14, 15, 12,  5,  8,  7,  9, 11, 13, 14, 15,  6,  7,  9,  8,
     7,  6,  8, 13, 11,  9,  7, 15,  7, 12, 15,  9, 11,  7, 13, 12,
    11, 13,  6,  7, 14,  9, 13, 15, 14,  8, 13,  6,  5, 12,  7,  5,
    11, 12, 14, 15, 14, 15,  9,  8,  9, 14,  5,  6,  8,  6,  5, 12,
     9, 15,  5, 11,  6,  8, 13, 12,  5, 12, 13, 14, 11,  8,  5,  6};
inline constexpr std::array<uint8_t, 80> kRightShift = {
     8,  9,  9, 11, 13, 15, 15,  5,  7,  7,  8, 11, 14, 14, 12,  6,
     9, 13, 15,  7, 12,  8,  9, 11,  7,  7, 12,  7,  6, 15, 13, 11,
     9,  7, 15, 11,  8,  6,  6, 14, 12, 13,  5, 14, 13, 13,  7,  5,
    15,  5,  8, 11, 14, 14,  6, 14,  6,  9, 12,  9, 12,  5, 15,  8,
     8,  5, 12,  9, 12,  5, 14,  6,  8, 13,  6,  5, 15, 13, 11, 11};
// Round constants of the five-round (160/320) lines; the four-round lines use
// the first four of the left and kRightConstant4 on the right.
inline constexpr std::array<uint32_t, 5> kLeftConstant = {
    0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
inline constexpr std::array<uint32_t, 5> kRightConstant5 = {
    0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};
inline constexpr std::array<uint32_t, 4> kRightConstant4 = {
    0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};
// clang-format on

template <int N>
inline uint32_t Boolean(uint32_t x, uint32_t y, uint32_t z)
{
    if constexpr (N == 0)
        return x ^ y ^ z;
    else if constexpr (N == 1)
        return z ^ (x & (y ^ z));
    else if constexpr (N == 2)
        return (x | ~y) ^ z;
    else if constexpr (N == 3)
        return y ^ (z & (x ^ y));
    else
        return x ^ (y | ~z);
}

// One step J of a four-word line (RIPEMD-128/256).
template <int J, bool Right>
inline void Step4(uint32_t (&v)[4], const uint32_t (&x)[16])
{
    constexpr int round = J / 16;
    constexpr int a = (64 - J) % 4, b = (65 - J) % 4, c = (66 - J) % 4, d = (67 - J) % 4;
    constexpr int fn = Right ? 3 - round : round;
    constexpr uint32_t k = Right ? kRightConstant4[round] : kLeftConstant[round];
    constexpr int word = Right ? kRightWord[J] : kLeftWord[J];
    constexpr int shift = Right ? kRightShift[J] : kLeftShift[J];
    v[a] = std::rotl(v[a] + Boolean<fn>(v[b], v[c], v[d]) + x[word] + k, shift);
}

// One step J of a five-word line (RIPEMD-160/320).
template <int J, bool Right>
inline void Step5(uint32_t (&v)[5], const uint32_t (&x)[16])
{
    constexpr int round = J / 16;
    constexpr int a = (80 - J) % 5, b = (81 - J) % 5, c = (82 - J) % 5, d = (83 - J) % 5, e = (84 - J) % 5;
    constexpr int fn = Right ? 4 - round : round;
    constexpr uint32_t k = Right ? kRightConstant5[round] : kLeftConstant[round];
    constexpr int word = Right ? kRightWord[J] : kLeftWord[J];
    constexpr int shift = Right ? kRightShift[J] : kLeftShift[J];
    v[a] = std::rotl(v[a] + Boolean<fn>(v[b], v[c], v[d]) + x[word] + k, shift) + v[e];
    v[c] = std::rotl(v[c], 10);
}

// Steps First..First+Count-1 of both lines, interleaved.
template <int First, typename Words, std::size_t... I>
inline void BothLines(Words& left, Words& right, const uint32_t (&x)[16], std::index_sequence<I...>)
{
    if constexpr (std::extent_v<Words> == 4)
        ((Step4<First + int(I), false>(left, x), Step4<First + int(I), true>(right, x)), ...);
    else
        ((Step5<First + int(I), false>(left, x), Step5<First + int(I), true>(right, x)), ...);
}

template <int Round, typename Words>
inline void BothLinesRound(Words& left, Words& right, const uint32_t (&x)[16])
{
    BothLines<Round * 16>(left, right, x, std::make_index_sequence<16>());
}

inline void LoadMessage(uint32_t (&x)[16], const uint8_t* block)
{
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE32(block + 4 * i);
}

// RIPEMD-256 (Words 4) and RIPEMD-320 (Words 5): the two lines of RIPEMD-128
// and RIPEMD-160 kept apart, each chaining its own half of State, with word
// Round exchanged after round Round. As the roles rotate one slot per step,
// the exchanged words are by role B, D, A, C (and E).
template <int Words>
inline void SeparateLinesCompress(uint8_t* state, const uint8_t* block)
{
    uint32_t x[16];
    LoadMessage(x, block);
    uint32_t l[Words], r[Words];
    for (int i = 0; i < Words; ++i) {
        l[i] = LoadLE32(state + 4 * i);
        r[i] = LoadLE32(state + 4 * Words + 4 * i);
    }
    [&]<std::size_t... Round>(std::index_sequence<Round...>)
    {
        ((BothLinesRound<Round>(l, r, x), std::swap(l[Round], r[Round])), ...);
    }
    (std::make_index_sequence<Words>());
    for (int i = 0; i < Words; ++i) {
        StoreLE32(state + 4 * i, LoadLE32(state + 4 * i) + l[i]);
        StoreLE32(state + 4 * Words + 4 * i, LoadLE32(state + 4 * Words + 4 * i) + r[i]);
    }
}

} // namespace morvel::ripemd

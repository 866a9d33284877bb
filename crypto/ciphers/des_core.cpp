// The DES key schedule and single-block coding; the rounds are in the
// header. Bit numbers below are FIPS 46's, 1 for the most significant bit.

#include "crypto/ciphers/des_core.h"

#include "crypto/bit_ops.h"
#include "crypto/secure_buffer.h"

namespace morvel {

namespace {

// clang-format off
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
        uint32_t* subkey = schedule.Subkey[decrypt ? 15 - round : round];
        subkey[0] = subkey[1] = 0;
        for (int g = 0; g < 8; ++g) {
            uint32_t group = 0;
            for (int b = 0; b < 6; ++b)
                group = (group << 1) | uint32_t((cd >> (56 - kPC2[g * 6 + b])) & 1);
            subkey[g & 1] |= group << (26 - 8 * (g >> 1));
        }
        SecureWipe(&cd, sizeof cd);
    }
    SecureWipe(&k, sizeof k);
    SecureWipe(&c, sizeof c);
    SecureWipe(&d, sizeof d);
}

void DesCryptBlock(const DesSchedule& schedule, uint8_t* block) noexcept
{
    const DesSchedule* const stages[1] = {&schedule};
    uint32_t l = LoadBE32(block), r = LoadBE32(block + 4);
    DesCryptWords(stages, l, r);
    StoreBE32(block, l);
    StoreBE32(block + 4, r);
}

} // namespace morvel

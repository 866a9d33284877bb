#pragma once
// Square's S-box and round tables, derived at compile time: the S-box is an
// affine map of inversion in GF(2^8) mod x^8+x^7+x^6+x^5+x^4+x^2+1, and a
// round multiplies each row by c(x) = 2 + x + x^2 + 3x^3 mod x^4 + 1 (its
// inverse is 14 + 9x + 13x^2 + 11x^3). Round table j holds what one byte at
// row position j contributes (little-endian words): table 0 rotated left by
// 8j bits, kept rotated so that a look-up needs no rotation after it.

#include <cstdint>

namespace morvel::square {

constexpr uint8_t Times(uint8_t a, uint8_t b) noexcept
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0xF5 : 0));
        b >>= 1;
    }
    return product;
}

constexpr uint8_t Inverse(uint8_t a) noexcept
{
    // a^254 = a^-1 (and 0 for 0)
    uint8_t result = 1, base = a;
    for (int e = 254; e; e >>= 1) {
        if (e & 1)
            result = Times(result, base);
        base = Times(base, base);
    }
    return result;
}

struct Tables {
    uint8_t S[256];
    uint8_t InvS[256];
    uint32_t Enc[4][256]; // c(x) times S[x]
    uint32_t Dec[4][256]; // c(x)^-1 times InvS[x]
};

constexpr uint32_t Column(uint8_t v, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) noexcept
{
    return uint32_t(Times(v, c0)) | (uint32_t(Times(v, c1)) << 8) | (uint32_t(Times(v, c2)) << 16) |
           (uint32_t(Times(v, c3)) << 24);
}

constexpr Tables MakeTables() noexcept
{
    // Images of the eight unit vectors under the S-box's linear part.
    constexpr uint8_t kAffine[8] = {0x7F, 0xDA, 0xBC, 0x78, 0xF0, 0x60, 0xC0, 0x80};
    Tables t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t v = Inverse(static_cast<uint8_t>(x));
        uint8_t s = 0xB1;
        for (int b = 0; b < 8; ++b)
            if (v & (1 << b))
                s ^= kAffine[b];
        t.S[x] = s;
    }
    for (int x = 0; x < 256; ++x)
        t.InvS[t.S[x]] = static_cast<uint8_t>(x);
    for (int x = 0; x < 256; ++x) {
        const uint32_t enc = Column(t.S[x], 2, 1, 1, 3);
        const uint32_t dec = Column(t.InvS[x], 14, 9, 13, 11);
        for (int j = 0; j < 4; ++j) {
            t.Enc[j][x] = j ? (enc << 8 * j) | (enc >> (32 - 8 * j)) : enc;
            t.Dec[j][x] = j ? (dec << 8 * j) | (dec >> (32 - 8 * j)) : dec;
        }
    }
    return t;
}

inline constexpr Tables kTables = MakeTables();

static_assert(kTables.S[0] == 177 && kTables.S[1] == 206 && kTables.S[2] == 195 && kTables.S[7] == 2);
static_assert(Times(Times(2, 14) ^ Times(3, 9) ^ Times(1, 13) ^ Times(1, 11), 1) == 1, "c(x) * d(x) = 1");

} // namespace morvel::square

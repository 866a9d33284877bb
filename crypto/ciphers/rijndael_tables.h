#pragma once
// Rijndael's S-boxes and round tables, derived at compile time from the
// field GF(2^8) mod x^8 + x^4 + x^3 + x + 1 as the standard defines them.
// Round tables hold the column a byte in row 0 contributes (little-endian
// words); rows 1 to 3 use the same table rotated by 8, 16 and 24 bits.

#include <cstdint>

namespace morvel::rijndael {

constexpr uint8_t Times(uint8_t a, uint8_t b) noexcept
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

struct Tables {
    uint8_t S[256];
    uint8_t InvS[256];
    uint32_t Enc[256]; // 2s, s, s, 3s
    uint32_t Dec[256]; // 14t, 9t, 13t, 11t with t = InvS[x]
};

constexpr Tables MakeTables() noexcept
{
    Tables t{};
    // Walk the multiplicative group with generator 3: p runs through the
    // powers, q through their inverses.
    uint8_t p = 1, q = 1;
    do {
        p = static_cast<uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
        q = static_cast<uint8_t>(q ^ (q << 1));
        q = static_cast<uint8_t>(q ^ (q << 2));
        q = static_cast<uint8_t>(q ^ (q << 4));
        if (q & 0x80)
            q ^= 0x09;
        auto rot = [](uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); };
        t.S[p] = static_cast<uint8_t>(q ^ rot(q, 1) ^ rot(q, 2) ^ rot(q, 3) ^ rot(q, 4) ^ 0x63);
    } while (p != 1);
    t.S[0] = 0x63;
    for (int x = 0; x < 256; ++x)
        t.InvS[t.S[x]] = static_cast<uint8_t>(x);
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.S[x], i = t.InvS[x];
        t.Enc[x] = uint32_t(Times(s, 2)) | (uint32_t(s) << 8) | (uint32_t(s) << 16) | (uint32_t(Times(s, 3)) << 24);
        t.Dec[x] = uint32_t(Times(i, 14)) | (uint32_t(Times(i, 9)) << 8) | (uint32_t(Times(i, 13)) << 16) |
                   (uint32_t(Times(i, 11)) << 24);
    }
    return t;
}

inline constexpr Tables kTables = MakeTables();

static_assert(kTables.S[0x00] == 0x63 && kTables.S[0x53] == 0xED && kTables.InvS[0x63] == 0x00);

} // namespace morvel::rijndael

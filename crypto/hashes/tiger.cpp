// Tiger with a 192-bit result, over little-endian 64-bit words.

#include "crypto/bit_ops.h"
#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/tiger_sboxes.h"

namespace morvel {

namespace {

using tiger::kSBox;

inline unsigned Byte(uint64_t v, int i)
{
    return unsigned(v >> (8 * i)) & 0xFF;
}

// C takes in the message word. Its even-indexed bytes then pick from the four S-boxes to reduce A,
// and its odd-indexed bytes, in reverse box order, raise B, which is then multiplied by Mul. All
// arithmetic is modulo 2^64.
inline void Round(uint64_t& a, uint64_t& b, uint64_t& c, uint64_t x, uint64_t mul)
{
    c ^= x;
    a -= kSBox[0][Byte(c, 0)] ^ kSBox[1][Byte(c, 2)] ^ kSBox[2][Byte(c, 4)] ^ kSBox[3][Byte(c, 6)];
    b += kSBox[3][Byte(c, 1)] ^ kSBox[2][Byte(c, 3)] ^ kSBox[1][Byte(c, 5)] ^ kSBox[0][Byte(c, 7)];
    b *= mul;
}

// Runs eight rounds, one per message word, and the caller's three roles rotate left on every
// round.
inline void Pass(uint64_t& a, uint64_t& b, uint64_t& c, const uint64_t (&x)[8], uint64_t mul)
{
    Round(a, b, c, x[0], mul);
    Round(b, c, a, x[1], mul);
    Round(c, a, b, x[2], mul);
    Round(a, b, c, x[3], mul);
    Round(b, c, a, x[4], mul);
    Round(c, a, b, x[5], mul);
    Round(a, b, c, x[6], mul);
    Round(b, c, a, x[7], mul);
}

// Mixes the eight message words in place between passes, so each pass sees words that depend on
// the whole block.
inline void KeySchedule(uint64_t (&x)[8])
{
    x[0] -= x[7] ^ 0xA5A5A5A5A5A5A5A5ull;
    x[1] ^= x[0];
    x[2] += x[1];
    x[3] -= x[2] ^ (~x[1] << 19);
    x[4] ^= x[3];
    x[5] += x[4];
    x[6] -= x[5] ^ (~x[4] >> 23);
    x[7] ^= x[6];
    x[0] += x[7];
    x[1] -= x[0] ^ (~x[7] << 19);
    x[2] ^= x[1];
    x[3] += x[2];
    x[4] -= x[3] ^ (~x[2] >> 23);
    x[5] ^= x[4];
    x[6] += x[5];
    x[7] -= x[6] ^ 0x0123456789ABCDEFull;
}

} // namespace

// State holds three 64-bit words (24 bytes) and Block holds 64 bytes, both little-endian. The
// input words are kept in a0, b0 and c0 for the feed-forward.
void TigerCompress(uint8_t* state, const uint8_t* block, int passes)
{
    uint64_t x[8];
    for (int i = 0; i < 8; ++i)
        x[i] = LoadLE64(block + 8 * i);
    const uint64_t a0 = LoadLE64(state), b0 = LoadLE64(state + 8), c0 = LoadLE64(state + 16);
    uint64_t a = a0, b = b0, c = c0;

    Pass(a, b, c, x, 5);
    KeySchedule(x);
    Pass(c, a, b, x, 7);
    KeySchedule(x);
    Pass(b, c, a, x, 9);
    // Further passes keep the multiplier 9 and continue the rotation of roles.
    for (int pass = 3; pass < passes; ++pass) {
        KeySchedule(x);
        if (pass % 3 == 0)
            Pass(a, b, c, x, 9);
        else if (pass % 3 == 1)
            Pass(c, a, b, x, 9);
        else
            Pass(b, c, a, x, 9);
    }
    // Roles rotated once per pass: bring the words back to a, b, c.
    uint64_t out[3] = {a, b, c};
    // For three passes the shift is 0 and the words leave as a, b, c. For four passes it is 1, so
    // ra, rb and rc take c, a and b.
    const int shift = passes % 3;
    const uint64_t ra = out[(3 - shift) % 3], rb = out[(4 - shift) % 3], rc = out[(5 - shift) % 3];

    // The feed-forward uses XOR for the first word, subtraction for the second and addition for
    // the third.
    StoreLE64(state, ra ^ a0);
    StoreLE64(state + 8, rb - b0);
    StoreLE64(state + 16, rc + c0);
}

} // namespace morvel

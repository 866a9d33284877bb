// MD5 (RFC 1321).

#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/md4_md5_blocks.h"

namespace morvel {

namespace {

using md4_md5::F;
using md4_md5::H;
// The two terms share no bits, so they may be added, which shortens the
// dependency chain.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & z) + (y & ~z);
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// B is the word the step before has just made: everything else is summed
// first, so the step waits for B only through Fn, one add and the rotation.
// In each function the terms without B are grouped for the same reason.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t t, int s)
{
    // The addition wraps modulo 2^32, so regrouping the sum leaves the result unchanged.
    a = b + std::rotl(Fn(b, c, d) + (a + x + t), s);
}

// Sixty-four steps in four rounds of sixteen. Each step writes the word named first, so the roles
// a, d, c, b cycle and every word is rewritten once per four steps. The first round reads the
// block words in order, with rotations cycling 7, 12, 17, 22.
inline void md5Steps(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* x)
{
    // clang-format off
    Step<F>(a, b, c, d, x[ 0], 0xD76AA478,  7); Step<F>(d, a, b, c, x[ 1], 0xE8C7B756, 12);
    Step<F>(c, d, a, b, x[ 2], 0x242070DB, 17); Step<F>(b, c, d, a, x[ 3], 0xC1BDCEEE, 22);
    Step<F>(a, b, c, d, x[ 4], 0xF57C0FAF,  7); Step<F>(d, a, b, c, x[ 5], 0x4787C62A, 12);
    Step<F>(c, d, a, b, x[ 6], 0xA8304613, 17); Step<F>(b, c, d, a, x[ 7], 0xFD469501, 22);
    Step<F>(a, b, c, d, x[ 8], 0x698098D8,  7); Step<F>(d, a, b, c, x[ 9], 0x8B44F7AF, 12);
    Step<F>(c, d, a, b, x[10], 0xFFFF5BB1, 17); Step<F>(b, c, d, a, x[11], 0x895CD7BE, 22);
    Step<F>(a, b, c, d, x[12], 0x6B901122,  7); Step<F>(d, a, b, c, x[13], 0xFD987193, 12);
    Step<F>(c, d, a, b, x[14], 0xA679438E, 17); Step<F>(b, c, d, a, x[15], 0x49B40821, 22);

    // Round two reads word (1 + 5i) mod 16 at step i (1, 6, 11, 0, ...), with rotations 5, 9, 14,
    // 20.
    Step<G>(a, b, c, d, x[ 1], 0xF61E2562,  5); Step<G>(d, a, b, c, x[ 6], 0xC040B340,  9);
    Step<G>(c, d, a, b, x[11], 0x265E5A51, 14); Step<G>(b, c, d, a, x[ 0], 0xE9B6C7AA, 20);
    Step<G>(a, b, c, d, x[ 5], 0xD62F105D,  5); Step<G>(d, a, b, c, x[10], 0x02441453,  9);
    Step<G>(c, d, a, b, x[15], 0xD8A1E681, 14); Step<G>(b, c, d, a, x[ 4], 0xE7D3FBC8, 20);
    Step<G>(a, b, c, d, x[ 9], 0x21E1CDE6,  5); Step<G>(d, a, b, c, x[14], 0xC33707D6,  9);
    Step<G>(c, d, a, b, x[ 3], 0xF4D50D87, 14); Step<G>(b, c, d, a, x[ 8], 0x455A14ED, 20);
    Step<G>(a, b, c, d, x[13], 0xA9E3E905,  5); Step<G>(d, a, b, c, x[ 2], 0xFCEFA3F8,  9);
    Step<G>(c, d, a, b, x[ 7], 0x676F02D9, 14); Step<G>(b, c, d, a, x[12], 0x8D2A4C8A, 20);

    // Round three reads word (5 + 3i) mod 16 (5, 8, 11, 14, ...), with rotations 4, 11, 16, 23.
    Step<H>(a, b, c, d, x[ 5], 0xFFFA3942,  4); Step<H>(d, a, b, c, x[ 8], 0x8771F681, 11);
    Step<H>(c, d, a, b, x[11], 0x6D9D6122, 16); Step<H>(b, c, d, a, x[14], 0xFDE5380C, 23);
    Step<H>(a, b, c, d, x[ 1], 0xA4BEEA44,  4); Step<H>(d, a, b, c, x[ 4], 0x4BDECFA9, 11);
    Step<H>(c, d, a, b, x[ 7], 0xF6BB4B60, 16); Step<H>(b, c, d, a, x[10], 0xBEBFBC70, 23);
    Step<H>(a, b, c, d, x[13], 0x289B7EC6,  4); Step<H>(d, a, b, c, x[ 0], 0xEAA127FA, 11);
    Step<H>(c, d, a, b, x[ 3], 0xD4EF3085, 16); Step<H>(b, c, d, a, x[ 6], 0x04881D05, 23);
    Step<H>(a, b, c, d, x[ 9], 0xD9D4D039,  4); Step<H>(d, a, b, c, x[12], 0xE6DB99E5, 11);
    Step<H>(c, d, a, b, x[15], 0x1FA27CF8, 16); Step<H>(b, c, d, a, x[ 2], 0xC4AC5665, 23);

    // Round four reads word 7i mod 16 (0, 7, 14, 5, ...), with rotations 6, 10, 15, 21.
    Step<I>(a, b, c, d, x[ 0], 0xF4292244,  6); Step<I>(d, a, b, c, x[ 7], 0x432AFF97, 10);
    Step<I>(c, d, a, b, x[14], 0xAB9423A7, 15); Step<I>(b, c, d, a, x[ 5], 0xFC93A039, 21);
    Step<I>(a, b, c, d, x[12], 0x655B59C3,  6); Step<I>(d, a, b, c, x[ 3], 0x8F0CCC92, 10);
    Step<I>(c, d, a, b, x[10], 0xFFEFF47D, 15); Step<I>(b, c, d, a, x[ 1], 0x85845DD1, 21);
    Step<I>(a, b, c, d, x[ 8], 0x6FA87E4F,  6); Step<I>(d, a, b, c, x[15], 0xFE2CE6E0, 10);
    Step<I>(c, d, a, b, x[ 6], 0xA3014314, 15); Step<I>(b, c, d, a, x[13], 0x4E0811A1, 21);
    Step<I>(a, b, c, d, x[ 4], 0xF7537E82,  6); Step<I>(d, a, b, c, x[11], 0xBD3AF235, 10);
    Step<I>(c, d, a, b, x[ 2], 0x2AD7D2BB, 15); Step<I>(b, c, d, a, x[ 9], 0xEB86D391, 21);
    // clang-format on
}

} // namespace

// The state stays in registers across all Count blocks and is written back once, so the blocks
// must not overlap the state; THash_MD4 checks this with ReadsState. A Count of 0 stores the state
// back unchanged.
void Md5Compress(uint8_t* state, const uint8_t* blocks, std::size_t count)
{
    md4_md5::CompressBlocks<md5Steps>(state, blocks, count);
}

} // namespace morvel

// MD4 (RFC 1320).

#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/md4_md5_blocks.h"

namespace morvel {

namespace {

using md4_md5::F;
using md4_md5::H;
// The majority of x, y, z: (y and z) and (x and (y xor z)) share no bit, so
// they may be added, and only the second waits for x.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    return (x & (y ^ z)) + (y & z);
}

// B is the word the step before has just made: everything else is summed
// first, so the step waits for B only through Fn, one add and the rotation.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t k, int s)
{
    a = std::rotl(Fn(b, c, d) + (a + x + k), s);
}

inline void md4Steps(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* x)
{
    constexpr uint32_t k1 = 0, k2 = 0x5A827999, k3 = 0x6ED9EBA1;
    // clang-format off
    Step<F>(a, b, c, d, x[ 0], k1,  3); Step<F>(d, a, b, c, x[ 1], k1,  7); Step<F>(c, d, a, b, x[ 2], k1, 11); Step<F>(b, c, d, a, x[ 3], k1, 19);
    Step<F>(a, b, c, d, x[ 4], k1,  3); Step<F>(d, a, b, c, x[ 5], k1,  7); Step<F>(c, d, a, b, x[ 6], k1, 11); Step<F>(b, c, d, a, x[ 7], k1, 19);
    Step<F>(a, b, c, d, x[ 8], k1,  3); Step<F>(d, a, b, c, x[ 9], k1,  7); Step<F>(c, d, a, b, x[10], k1, 11); Step<F>(b, c, d, a, x[11], k1, 19);
    Step<F>(a, b, c, d, x[12], k1,  3); Step<F>(d, a, b, c, x[13], k1,  7); Step<F>(c, d, a, b, x[14], k1, 11); Step<F>(b, c, d, a, x[15], k1, 19);

    Step<G>(a, b, c, d, x[ 0], k2,  3); Step<G>(d, a, b, c, x[ 4], k2,  5); Step<G>(c, d, a, b, x[ 8], k2,  9); Step<G>(b, c, d, a, x[12], k2, 13);
    Step<G>(a, b, c, d, x[ 1], k2,  3); Step<G>(d, a, b, c, x[ 5], k2,  5); Step<G>(c, d, a, b, x[ 9], k2,  9); Step<G>(b, c, d, a, x[13], k2, 13);
    Step<G>(a, b, c, d, x[ 2], k2,  3); Step<G>(d, a, b, c, x[ 6], k2,  5); Step<G>(c, d, a, b, x[10], k2,  9); Step<G>(b, c, d, a, x[14], k2, 13);
    Step<G>(a, b, c, d, x[ 3], k2,  3); Step<G>(d, a, b, c, x[ 7], k2,  5); Step<G>(c, d, a, b, x[11], k2,  9); Step<G>(b, c, d, a, x[15], k2, 13);

    Step<H>(a, b, c, d, x[ 0], k3,  3); Step<H>(d, a, b, c, x[ 8], k3,  9); Step<H>(c, d, a, b, x[ 4], k3, 11); Step<H>(b, c, d, a, x[12], k3, 15);
    Step<H>(a, b, c, d, x[ 2], k3,  3); Step<H>(d, a, b, c, x[10], k3,  9); Step<H>(c, d, a, b, x[ 6], k3, 11); Step<H>(b, c, d, a, x[14], k3, 15);
    Step<H>(a, b, c, d, x[ 1], k3,  3); Step<H>(d, a, b, c, x[ 9], k3,  9); Step<H>(c, d, a, b, x[ 5], k3, 11); Step<H>(b, c, d, a, x[13], k3, 15);
    Step<H>(a, b, c, d, x[ 3], k3,  3); Step<H>(d, a, b, c, x[11], k3,  9); Step<H>(c, d, a, b, x[ 7], k3, 11); Step<H>(b, c, d, a, x[15], k3, 15);
    // clang-format on
}

} // namespace

void Md4Compress(uint8_t* state, const uint8_t* blocks, std::size_t count)
{
    md4_md5::CompressBlocks<md4Steps>(state, blocks, count);
}

} // namespace morvel

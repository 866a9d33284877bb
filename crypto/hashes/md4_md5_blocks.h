#pragma once
// What MD4 and MD5 share: two of their round functions and the walk over
// consecutive blocks with the state kept in registers from one to the next.

#include "crypto/bit_ops.h"

#include <cstddef>
#include <cstdint>

namespace morvel::md4_md5 {

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    return z ^ (x & (y ^ z));
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ (y ^ z);
}

// Steps(a, b, c, d, x) runs one block's steps over the working words, x the
// block's sixteen words; a template argument, so it is inlined into the walk.
using TBlockSteps = void (*)(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, const uint32_t* x);

template <TBlockSteps Steps>
inline void CompressBlocks(uint8_t* state, const uint8_t* blocks, std::size_t count)
{
    uint32_t sa = LoadLE32(state), sb = LoadLE32(state + 4), sc = LoadLE32(state + 8), sd = LoadLE32(state + 12);
    for (; count > 0; --count, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLE32(blocks + 4 * i);
        uint32_t a = sa, b = sb, c = sc, d = sd;
        Steps(a, b, c, d, x);
        sa += a;
        sb += b;
        sc += c;
        sd += d;
    }
    StoreLE32(state, sa);
    StoreLE32(state + 4, sb);
    StoreLE32(state + 8, sc);
    StoreLE32(state + 12, sd);
}

} // namespace morvel::md4_md5

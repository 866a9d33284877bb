// RIPEMD-128.

#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/ripemd_lines.h"

namespace morvel {

void RipeMD128Compress(uint8_t* state, const uint8_t* block)
{
    using namespace ripemd;
    uint32_t x[16];
    LoadMessage(x, block);
    uint32_t h[4];
    for (int i = 0; i < 4; ++i)
        h[i] = LoadLE32(state + 4 * i);
    uint32_t l[4] = {h[0], h[1], h[2], h[3]};
    uint32_t r[4] = {h[0], h[1], h[2], h[3]};
    BothLinesRound<0>(l, r, x);
    BothLinesRound<1>(l, r, x);
    BothLinesRound<2>(l, r, x);
    BothLinesRound<3>(l, r, x);
    // Sixty-four steps return every role to its starting slot, so l[2] and r[3] are the lines' C
    // and D. Word i sums h[i+1], l[i+2] and r[i+3] (indices mod 4). Because h is read in full
    // first, the state can be stored in place.
    StoreLE32(state, h[1] + l[2] + r[3]);
    StoreLE32(state + 4, h[2] + l[3] + r[0]);
    StoreLE32(state + 8, h[3] + l[0] + r[1]);
    StoreLE32(state + 12, h[0] + l[1] + r[2]);
}

} // namespace morvel

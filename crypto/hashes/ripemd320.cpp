// RIPEMD-320: the two lines of RIPEMD-160 kept apart, exchanging one word
// after each round.

#include <utility>

#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/ripemd_lines.h"

namespace morvel {

void RipeMD320Compress(uint8_t* state, const uint8_t* block)
{
    using namespace ripemd;
    uint32_t x[16];
    LoadMessage(x, block);
    uint32_t l[5], r[5];
    for (int i = 0; i < 5; ++i) {
        l[i] = LoadLE32(state + 4 * i);
        r[i] = LoadLE32(state + 20 + 4 * i);
    }
    // The exchanged words are B, D, A, C and E by role; with the roles
    // rotating one slot per step they lie in slots 0 to 4.
    BothLinesRound<0>(l, r, x);
    std::swap(l[0], r[0]);
    BothLinesRound<1>(l, r, x);
    std::swap(l[1], r[1]);
    BothLinesRound<2>(l, r, x);
    std::swap(l[2], r[2]);
    BothLinesRound<3>(l, r, x);
    std::swap(l[3], r[3]);
    BothLinesRound<4>(l, r, x);
    std::swap(l[4], r[4]);
    for (int i = 0; i < 5; ++i) {
        StoreLE32(state + 4 * i, LoadLE32(state + 4 * i) + l[i]);
        StoreLE32(state + 20 + 4 * i, LoadLE32(state + 20 + 4 * i) + r[i]);
    }
}

} // namespace morvel

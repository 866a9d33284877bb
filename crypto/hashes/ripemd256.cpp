// RIPEMD-256: the two lines of RIPEMD-128 kept apart, exchanging one word
// after each round.

#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/ripemd_lines.h"

namespace morvel {

void RipeMD256Compress(uint8_t* state, const uint8_t* block)
{
    ripemd::SeparateLinesCompress<4>(state, block);
}

} // namespace morvel

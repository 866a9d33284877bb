// RIPEMD-320: the two lines of RIPEMD-160 kept apart, exchanging one word
// after each round.

#include "crypto/hashes/md4_family_compress.h"
#include "crypto/hashes/ripemd_lines.h"

namespace morvel {

void RipeMD320Compress(uint8_t* state, const uint8_t* block)
{
    ripemd::SeparateLinesCompress<5>(state, block);
}

} // namespace morvel

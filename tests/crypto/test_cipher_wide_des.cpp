// The DES variants over 16- and 24-byte blocks: which 8-byte parts their
// stages mix.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/crypto/cipher_second_group.h"

namespace morvel {
namespace {

using namespace ciphertest;

// Which 8-byte parts of the ciphertext change when one part of the plain
// text changes.
std::vector<bool> ChangedParts(TCryptClass cls, int part)
{
    // The 24-byte key is the same pattern for every variant; only the block size read back from
    // the cipher decides how many 8-byte parts are compared.
    TRef<TCipher> cipher = RawKeyed(cls, Pattern(24, 1));
    const size_t block = cipher->BlockSize();
    Bytes a = Pattern(block), b = a;
    // Flips bit 4 of byte 3 inside the chosen part, so part 2 of a 24-byte block changes byte 19
    // and part 0 changes byte 3.
    b[8 * part + 3] ^= 0x10;
    a = CodeBlocks(*cipher, a, true);
    b = CodeBlocks(*cipher, b, true);
    std::vector<bool> changed;
    // One entry per 8-byte part, true when the two ciphertexts differ anywhere in that part;
    // 16-byte blocks give two entries and 24-byte blocks three.
    for (size_t p = 0; p < block / 8; ++p)
        changed.push_back(!std::equal(a.begin() + 8 * p, a.begin() + 8 * p + 8, b.begin() + 8 * p));
    return changed;
}

TEST(WideDes, PartsOneAndTwoAreMixedPartThreeNever)
{
    using V = std::vector<bool>;
    EXPECT_EQ(ChangedParts(TCipher_2DDES::StaticClass(), 0), (V{true, true}));
    EXPECT_EQ(ChangedParts(TCipher_2DDES::StaticClass(), 1), (V{true, true}));
    EXPECT_EQ(ChangedParts(TCipher_3DDES::StaticClass(), 1), (V{true, true}));
    EXPECT_EQ(ChangedParts(TCipher_3TDES::StaticClass(), 0), (V{true, true, false}));
    EXPECT_EQ(ChangedParts(TCipher_3TDES::StaticClass(), 1), (V{true, true, false}));
    EXPECT_EQ(ChangedParts(TCipher_3TDES::StaticClass(), 2), (V{false, false, true}));
}

TEST(WideDes, ThirdPartIsTripleDes)
{
    const Bytes key = Pattern(24, 1);
    const Bytes plain = Pattern(24, 50);
    const Bytes wide = CodeBlocks(*RawKeyed(TCipher_3TDES::StaticClass(), key), plain, true);
    const Bytes single = CodeBlocks(*RawKeyed(TCipher_3DES::StaticClass(), key), plain, true);
    // Only bytes 16..23 are compared, because the wide cipher mixes its first two parts and those
    // need not match the other cipher's output.
    EXPECT_TRUE(std::equal(wide.begin() + 16, wide.end(), single.begin() + 16));
}
} // namespace
} // namespace morvel

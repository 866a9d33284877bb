// MARS: the first-round key expansion that the cipher uses for keys of up to
// 39 words (the data path meets the second-round vectors in the known-answer
// files).

#include <gtest/gtest.h>

#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

TEST(CipherMars, AcceptsEveryKeyLength)
{
    // Up to 39 words; shorter keys (a checksum digest gives 4 bytes) and
    // lengths that are no multiple of four included.
    const Bytes plain = Pattern(16);
    Bytes previous;
    for (int length : {0, 1, 4, 5, 16, 24, 32, 56, 100, 156}) {
        SCOPED_TRACE(length);
        TRef<TCipher> cipher = RawKeyed(TCipher_Mars::StaticClass(), Pattern(length, 7));
        Bytes block = plain;
        cipher->EncryptBlock(block.data());
        EXPECT_NE(block, plain);
        EXPECT_NE(block, previous);
        previous = block;
        cipher->DecryptBlock(block.data());
        EXPECT_EQ(block, plain);
    }
}

TEST(CipherMars, EmptyKeyIsOneZeroWord)
{
    Bytes a = Pattern(16), b = a;
    RawKeyed(TCipher_Mars::StaticClass(), Bytes{})->EncryptBlock(a.data());
    RawKeyed(TCipher_Mars::StaticClass(), Bytes(4, 0))->EncryptBlock(b.data());
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace morvel

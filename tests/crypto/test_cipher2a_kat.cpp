// The DES family, DESX, 3-Way, CAST-128, Diamond II, FROG, GOST and MISTY1
// against their vectors (data/cipher2a_vectors.txt): encrypt, decrypt the
// expected output, then check that wiping clears the key state.

#include <gtest/gtest.h>

#include "tests/crypto/test_cipher2a_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

std::vector<Record> Vectors()
{
    return ReadRecords(MORVEL_TEST_DATA "/cipher2a_vectors.txt");
}

TEST(Cipher2aKnownAnswers, Vectors)
{
    const std::vector<Record> records = Vectors();
    ASSERT_GT(records.size(), 100u);
    for (const Record& r : records) {
        SCOPED_TRACE(r.Section + " record at line " + std::to_string(r.Line));
        const TCryptClass cls = ClassByName(SecondGroupCiphers(), r.Section);
        const Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
        const size_t block = QuerySizes(cls).BlockSize;
        ASSERT_EQ(in.size(), out.size());
        ASSERT_EQ(in.size() % block, 0u);
        const Bytes zeroVector(block, 0);

        TRef<TCipher> cipher = RawKeyed(cls, key, zeroVector.data());
        EXPECT_EQ(ToHex(CodeBlocks(*cipher, in, true)), ToHex(out));
        EXPECT_EQ(ToHex(CodeBlocks(*cipher, out, false)), ToHex(in));
        ExpectKeyStateWiped(*cipher, in);
    }
}

TEST(Cipher2aKnownAnswers, EveryCipherHasVectors)
{
    ExpectEveryCipherHasVectors(Vectors(), SecondGroupCiphers());
}

} // namespace
} // namespace morvel

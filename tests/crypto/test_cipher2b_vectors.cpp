// NewDES, Q128, RC2, RC5, SAFER, SHARK, Skipjack and TEA against the vectors
// of data/cipher2b_vectors.txt: encrypt, decrypt the expected output, then
// check that wiping clears the key state.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/crypto/test_cipher2b_util.h"

namespace morvel {
namespace {

using namespace ciphertest2b;

const std::vector<Record>& Vectors()
{
    static const std::vector<Record> records = ReadRecords(MORVEL_TEST_DATA "/cipher2b_vectors.txt");
    return records;
}

void CheckClassRecord(const Record& r)
{
    const TCryptClass cls = ClassByName(SecondGroupB(), r.Section);
    const Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
    const int rounds = r.Has("Rounds") ? std::stoi(r["Rounds"]) : 0;
    const int32_t block = QuerySizes(cls).BlockSize;
    ASSERT_EQ(in.size(), out.size());
    ASSERT_EQ(in.size() % block, 0u);
    const Bytes zeroVector(block, 0);

    TRef<TCipher> cipher = KeyedWithRounds(cls, key, rounds, zeroVector.data());
    EXPECT_EQ(ToHex(CodeBlocks(*cipher, in, true)), ToHex(out));
    EXPECT_EQ(ToHex(CodeBlocks(*KeyedWithRounds(cls, key, rounds, zeroVector.data()), out, false)), ToHex(in));
    ExpectKeyStateWiped(*cipher, in);
}

// RC2 at any effective key length, through the expansion and block functions
// the class uses with 1024 bits.
void CheckRc2Record(const Record& r)
{
    const Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
    uint16_t words[64];
    rc2::ExpandKey(key.data(), static_cast<int>(key.size()), std::stoi(r["Bits"]), words);
    Bytes data = in;
    rc2::Encrypt(words, data.data());
    EXPECT_EQ(ToHex(data), ToHex(out));
    rc2::Decrypt(words, data.data());
    EXPECT_EQ(ToHex(data), ToHex(in));
}

// The published vectors read the block as a big-endian value and the key
// from its first byte; this cipher reads the block little-endian and the key
// from its second byte on. So the key is rotated right by one byte and each
// block reversed.
void CheckSharkPublished(const Record& r)
{
    const Bytes published = FromHex(r["Key"]);
    ASSERT_EQ(published.size(), 16u);
    Bytes key(16);
    for (size_t i = 0; i < 16; ++i)
        key[(i + 1) % 16] = published[i];
    auto reversed = [](Bytes b) {
        for (size_t n = 0; n < b.size(); n += 8)
            std::reverse(b.begin() + n, b.begin() + n + 8);
        return b;
    };
    const Bytes in = reversed(FromHex(r["In"])), out = reversed(FromHex(r["Out"]));
    EXPECT_EQ(ToHex(CodeBlocks(*RawKeyed(TCipher_Shark::StaticClass(), key), in, true)), ToHex(out));
    EXPECT_EQ(ToHex(CodeBlocks(*RawKeyed(TCipher_Shark::StaticClass(), key), out, false)), ToHex(in));
}

TEST(Cipher2bKnownAnswers, Vectors)
{
    ASSERT_GT(Vectors().size(), 40u);
    for (const Record& r : Vectors()) {
        SCOPED_TRACE(r.Section + " record at line " + std::to_string(r.Line));
        if (r.Section == "RC2 RFC 2268")
            CheckRc2Record(r);
        else if (r.Section == "Shark published")
            CheckSharkPublished(r);
        else
            CheckClassRecord(r);
    }
}

TEST(Cipher2bKnownAnswers, EveryClassHasVectors)
{
    ExpectEveryCipherHasVectors(Vectors(), SecondGroupB());
}

TEST(Cipher2bKnownAnswers, SelfTestData)
{
    ExpectSelfTestData(SecondGroupB());
}

} // namespace
} // namespace morvel

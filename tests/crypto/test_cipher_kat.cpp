// Every cipher against its published vectors (data/cipher_kat.txt): encrypt,
// decrypt the expected output, then check that wiping clears the key state.

#include <gtest/gtest.h>

#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

void CheckRecord(const Record& r)
{
    SCOPED_TRACE(r.Section + " record at line " + std::to_string(r.Line));
    const TCryptClass cls = ClassByName(AllCiphers(), r.Section);
    const Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
    const long offset = r.Has("Offset") ? std::stol(r["Offset"]) : 0;
    const int32_t block = QuerySizes(cls).BlockSize;
    ASSERT_EQ(in.size(), out.size());
    ASSERT_EQ(in.size() % block, 0u);
    ASSERT_EQ(offset % block, 0);
    const Bytes zeroVector(block, 0);

    // Stream ciphers first run through Offset bytes of their keystream.
    auto keyed = [&] {
        TRef<TCipher> cipher = RawKeyed(cls, key, zeroVector.data());
        Bytes skip(block, 0);
        for (long n = 0; n < offset; n += block)
            cipher->EncryptBlock(skip.data());
        return cipher;
    };

    TRef<TCipher> cipher = keyed();
    EXPECT_EQ(ToHex(CodeBlocks(*cipher, in, true)), ToHex(out));
    EXPECT_EQ(ToHex(CodeBlocks(*keyed(), out, false)), ToHex(in));
    ExpectKeyStateWiped(*cipher, in);
}

TEST(CipherKnownAnswers, PublishedVectors)
{
    const std::vector<Record> records = ReadRecords(MORVEL_TEST_DATA "/cipher_kat.txt");
    ASSERT_GT(records.size(), 100u);
    for (const Record& r : records) {
        if (r.Section == "Rijndael")
            ForEachRijndaelPath([&](bool) { CheckRecord(r); });
        else
            CheckRecord(r);
    }
}

TEST(CipherKnownAnswers, EveryCipherHasVectorsOrIsListed)
{
    // MARS, Sapphire and SCOP are checked in their own tests.
    ExpectEveryCipherHasVectors(ReadRecords(MORVEL_TEST_DATA "/cipher_kat.txt"), AllCiphers(),
                                {"Mars", "Sapphire", "SCOP"});
}

TEST(CipherKnownAnswers, SelfTestData)
{
    // For MARS (first-round key expansion), Sapphire II and SCOP these are
    // the only fixed answers.
    ExpectSelfTestData(AllCiphers());
}

} // namespace
} // namespace morvel

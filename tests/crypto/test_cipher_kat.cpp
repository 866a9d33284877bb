// Every cipher against its published vectors (data/cipher_kat.txt): encrypt,
// decrypt the expected output, then check that wiping clears the key state.

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/exceptions.h"
#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

void CheckRecord(const Record& r)
{
    SCOPED_TRACE(r.Section + " record at line " + std::to_string(r.Line));
    const TCryptClass cls = CipherByName(r.Section);
    const Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
    const long offset = r.Has("Offset") ? std::stol(r["Offset"]) : 0;
    const int32_t block = QuerySizes(cls).BlockSize;
    ASSERT_EQ(in.size(), out.size());
    ASSERT_EQ(in.size() % block, 0u);
    ASSERT_EQ(offset % block, 0);
    const Bytes zeroVector(block, 0);

    auto keyed = [&] {
        TRef<TCipher> cipher = RawKeyed(cls, key, zeroVector.data());
        Bytes skip(block, 0);
        for (long n = 0; n < offset; n += block)
            cipher->EncryptBlock(skip.data());
        return cipher;
    };
    auto code = [&](TCipher& cipher, Bytes data, bool encrypt) {
        for (size_t n = 0; n < data.size(); n += block)
            encrypt ? cipher.EncryptBlock(&data[n]) : cipher.DecryptBlock(&data[n]);
        return data;
    };

    TRef<TCipher> cipher = keyed();
    EXPECT_EQ(ToHex(code(*cipher, in, true)), ToHex(out));
    EXPECT_EQ(ToHex(code(*keyed(), out, false)), ToHex(in));

    cipher->WipeKeyState();
    EXPECT_FALSE(cipher->GetFlag(kFlagInitialized));
    EXPECT_FALSE(cipher->GetFlag(kFlagKeyed));
    const uint8_t* schedule = cipher->KeySchedule();
    EXPECT_TRUE(std::all_of(schedule, schedule + cipher->KeyScheduleSize(), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(cipher->ChainRegister(), cipher->ChainRegister() + block,
                            [](uint8_t b) { return b == 0xFF; }));
    Bytes data = in;
    EXPECT_THROW(cipher->EncryptBuffer(data.data(), data.data(), static_cast<int64_t>(data.size())), ECipher);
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
    const std::vector<Record> records = ReadRecords(MORVEL_TEST_DATA "/cipher_kat.txt");
    for (const CipherCase& c : AllCiphers()) {
        const std::string name = c.Name;
        if (name == "Mars" || name == "Sapphire" || name == "SCOP")
            continue;
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.Section == name; }))
            << name;
    }
}

TEST(CipherKnownAnswers, SelfTestData)
{
    // The classes' own 32 bytes: Init with key bytes 0, 1, 2, ... (up to 32)
    // and no vector, then cmCTS over the bytes 0..31. For MARS (first-round
    // key expansion), Sapphire II and SCOP these are the only fixed answers.
    for (const CipherCase& c : AllCiphers()) {
        SCOPED_TRACE(c.Name);
        const uint8_t* expected = CipherClassInfo(c.Class)->SelfTestData;
        ASSERT_NE(expected, nullptr);
        TRef<TCipher> cipher = RawKeyed(c.Class, Pattern(std::min(32, QuerySizes(c.Class).KeySize)));
        Bytes data = Pattern(32);
        cipher->EncryptBuffer(data.data(), data.data(), 32);
        EXPECT_EQ(ToHex(data), ToHex(expected, 32));
    }
}

} // namespace
} // namespace morvel

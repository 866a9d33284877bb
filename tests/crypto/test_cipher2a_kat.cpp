// The DES family, DESX, 3-Way, CAST-128, Diamond II, FROG, GOST and MISTY1
// against their vectors (data/cipher2a_vectors.txt): encrypt, decrypt the
// expected output, then check that wiping clears the key state.

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/exceptions.h"
#include "tests/crypto/test_cipher2a_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

std::vector<Record> Vectors()
{
    return ReadRecords(MORVEL_TEST_DATA "/cipher2a_vectors.txt");
}

Bytes Code(TCipher& cipher, Bytes data, bool encrypt)
{
    for (size_t n = 0; n < data.size(); n += cipher.BlockSize())
        encrypt ? cipher.EncryptBlock(&data[n]) : cipher.DecryptBlock(&data[n]);
    return data;
}

TEST(Cipher2aKnownAnswers, Vectors)
{
    const std::vector<Record> records = Vectors();
    ASSERT_GT(records.size(), 100u);
    for (const Record& r : records) {
        SCOPED_TRACE(r.Section + " record at line " + std::to_string(r.Line));
        const TCryptClass cls = SecondGroupCipher(r.Section);
        const Bytes key = FromHex(r["Key"]), in = FromHex(r["In"]), out = FromHex(r["Out"]);
        const size_t block = QuerySizes(cls).BlockSize;
        ASSERT_EQ(in.size(), out.size());
        ASSERT_EQ(in.size() % block, 0u);
        const Bytes zeroVector(block, 0);

        TRef<TCipher> cipher = RawKeyed(cls, key, zeroVector.data());
        EXPECT_EQ(ToHex(Code(*cipher, in, true)), ToHex(out));
        EXPECT_EQ(ToHex(Code(*cipher, out, false)), ToHex(in));

        cipher->WipeKeyState();
        EXPECT_FALSE(cipher->GetFlag(kFlagInitialized));
        const uint8_t* schedule = cipher->KeySchedule();
        EXPECT_TRUE(std::all_of(schedule, schedule + cipher->KeyScheduleSize(), [](uint8_t b) { return b == 0; }));
        Bytes data = in;
        EXPECT_THROW(cipher->EncryptBuffer(data.data(), data.data(), static_cast<int64_t>(data.size())), ECipher);
    }
}

TEST(Cipher2aKnownAnswers, EveryCipherHasVectors)
{
    const std::vector<Record> records = Vectors();
    for (const CipherCase& c : SecondGroupCiphers())
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.Section == c.Name; }))
            << c.Name;
}

} // namespace
} // namespace morvel

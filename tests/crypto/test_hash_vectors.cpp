// Known answers of every hash and checksum, from the data files.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "crypto/checksum.h"
#include "crypto/hash.h"
#include "crypto/registry.h"
#include "tests/crypto/hash_test_util.h"

namespace morvel {
namespace {

using namespace hashtest;

// Text, repeated Repeat times when given.
std::string Message(const Record& record)
{
    // Without Repeat the text is returned as is. With Text "ab" and Repeat "3" the loop builds
    // "ababab". A Repeat of zero or less gives an empty message, since the loop body never runs.
    std::string text = record["Text"];
    if (record.Has("Repeat")) {
        std::string repeated;
        for (int i = std::stoi(record["Repeat"]); i > 0; --i)
            repeated += text;
        text = repeated;
    }
    return text;
}

// One data file of the parameterized suite and the number of distinct sections it must hold.
// PrintTo makes gtest show the file name in test output instead of the struct's raw bytes.
struct HashFile {
    const char* Name;
    size_t Sections; // each names a hash class
    friend void PrintTo(const HashFile& f, std::ostream* os) { *os << f.Name; }
};

class HashVectors : public ::testing::TestWithParam<HashFile> {};

TEST_P(HashVectors, DigestsMatchKnownAnswers)
{
    const auto records = ReadRecords(std::string(MORVEL_TEST_DATA) + "/" + GetParam().Name);
    std::set<std::string> sections;
    for (const auto& record : records) {
        SCOPED_TRACE(record.Section + " at line " + std::to_string(record.Line));
        // Each section must name a class registered under THash. A null class ends this test at
        // the next assertion.
        const TCryptClass cls = FindRegisteredClass(record.Section, THash::StaticClass());
        ASSERT_NE(cls, nullptr);
        sections.insert(record.Section);
        const std::string message = Message(record);

        TRef<THash> hash = NewHash(cls);
        ASSERT_TRUE(hash);
        hash->ResetDigest();
        hash->HashData(message.data(), static_cast<int64_t>(message.size()));
        hash->FinishDigest();
        // Out holds two hex digits per digest byte, so its length must be twice DigestSize.
        // Checking this first reports an answer of the wrong length as such, not as a plain
        // mismatch.
        ASSERT_EQ(hash->DigestSize() * 2, static_cast<int>(record["Out"].size()));
        EXPECT_EQ(Hex(hash->DigestBytes(), hash->DigestSize()), record["Out"]);

        // The digest stays readable after the finish, and the convenience
        // call gives the same bytes.
        const SecureBuffer digest = HashDigest(cls, message);
        EXPECT_EQ(Hex(digest.data(), digest.size()), record["Out"]);

        // A reused object gives the same digest after a new reset.
        hash->ResetDigest();
        hash->HashData(message.data(), static_cast<int64_t>(message.size()));
        hash->FinishDigest();
        EXPECT_EQ(Hex(hash->DigestBytes(), hash->DigestSize()), record["Out"]);
    }
    // Counting distinct sections catches a file whose sections were dropped or renamed, because
    // each file must cover exactly its stated number of classes.
    EXPECT_EQ(sections.size(), GetParam().Sections);
}

INSTANTIATE_TEST_SUITE_P(Files, HashVectors,
                         ::testing::Values(HashFile{"hash_md4_family.txt", 9}, HashFile{"hash2_vectors.txt", 9}),
                         [](const auto& info) {
                             // The test name is the file name up to its first dot, for example
                             // hash_md4_family.
                             std::string name = info.param.Name;
                             return name.substr(0, name.find('.'));
                         });

TEST(ChecksumVectors, ChecksumsMatchCheckValues)
{
    const auto records = ReadRecords(std::string(MORVEL_TEST_DATA) + "/checksum_vectors.txt");
    std::set<std::string> sections;
    for (const auto& record : records) {
        SCOPED_TRACE(record.Section + " at line " + std::to_string(record.Line));
        const TCryptClass cls = FindRegisteredClass(record.Section, TChecksum::StaticClass());
        ASSERT_NE(cls, nullptr);
        sections.insert(record.Section);
        // Value is read as base-16 text and narrowed to 32 bits.
        const uint32_t expected = static_cast<uint32_t>(std::stoul(record["Value"], nullptr, 16));
        EXPECT_EQ(ChecksumOfBuffer(cls, record["Text"]), expected);

        TRef<THash> hash = NewHash(cls);
        hash->ResetDigest();
        hash->HashData(record["Text"].data(), static_cast<int64_t>(record["Text"].size()));
        hash->FinishDigest();
        ASSERT_EQ(hash->DigestSize(), 4);
        const uint8_t* d = hash->DigestBytes();
        // The four digest bytes are put together least significant first, so the digest must hold
        // the checksum in little-endian order. Bytes 78 56 34 12 give 0x12345678.
        EXPECT_EQ(uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24, expected);
        // Out is optional for checksums. When present, it also fixes the exact byte string of the
        // digest.
        if (record.Has("Out")) {
            EXPECT_EQ(Hex(d, 4), record["Out"]);
        }
    }
    // The checksum file must cover exactly eleven distinct checksum classes.
    EXPECT_EQ(sections.size(), 11u);
}

} // namespace
} // namespace morvel

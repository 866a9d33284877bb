// Known answers of the HAVAL, Snefru, Sapphire and Square hashes, from the
// data file.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "crypto/hash.h"
#include "crypto/registry.h"
#include "hash_test_vectors.h"

namespace morvel {
namespace {

using hashtest::Hex;
using hashtest::ReadRecords;

std::string Message(const hashtest::TRecord& record)
{
    // A record without Repeat uses its Text as is.
    std::string text = record["Text"];
    if (record.Has("Repeat")) {
        std::string repeated;
        // Text is concatenated Repeat times. A count of zero or less gives an empty message, and a
        // non-numeric count makes std::stoi throw.
        for (int i = std::stoi(record["Repeat"]); i > 0; --i)
            repeated += text;
        text = repeated;
    }
    return text;
}

TEST(Hash2Vectors, DigestsMatchKnownAnswers)
{
    // MORVEL_TEST_DATA supplies the data directory at build time.
    const auto records = ReadRecords(std::string(MORVEL_TEST_DATA) + "/hash2_vectors.txt");
    std::set<std::string> sections;
    for (const auto& record : records) {
        SCOPED_TRACE(record.Section + " at line " + std::to_string(record.Line));
        // The section name is a registered display name, so an unknown section fails the assertion
        // below rather than being skipped.
        const TCryptClass cls = FindRegisteredClass(record.Section, THash::StaticClass());
        ASSERT_NE(cls, nullptr);
        sections.insert(record.Section);
        const std::string message = Message(record);

        TRef<THash> hash = NewHash(cls);
        ASSERT_TRUE(hash);
        hash->ResetDigest();
        hash->HashData(message.data(), static_cast<int64_t>(message.size()));
        hash->FinishDigest();
        // Out has two hex digits per digest byte. A size mismatch stops the record before the
        // comparison.
        ASSERT_EQ(hash->DigestSize() * 2, static_cast<int>(record["Out"].size()));
        EXPECT_EQ(Hex(hash->DigestBytes(), hash->DigestSize()), record["Out"]);

        // A reused object gives the same digest after a new reset.
        hash->ResetDigest();
        hash->HashData(message.data(), static_cast<int64_t>(message.size()));
        hash->FinishDigest();
        EXPECT_EQ(Hex(hash->DigestBytes(), hash->DigestSize()), record["Out"]);
    }
    // Exactly nine distinct sections must appear. A section missing from the file fails here.
    EXPECT_EQ(sections.size(), 9u);
}

} // namespace
} // namespace morvel

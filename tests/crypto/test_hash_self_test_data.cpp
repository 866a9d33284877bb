/*
 * Checks that each hash and checksum class carries self-test data equal to the digest it computes
 * over one fixed message. HashClasses puts the bases THash, TChecksum and TChecksum_CRC first and
 * appends every class the registry lists. The test then compares the stored and computed digests
 * class by class, first by size and then as hex.
 */
#include "crypto/checksum.h"
#include "crypto/hash.h"
#include "crypto/registry.h"
#include "tests/crypto/hash_test_util.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;
using hashtest::Hex;

namespace {

// Every hash and checksum class: the registered ones and the bases that the
// registry does not list.
std::vector<TCryptClass> HashClasses()
{
    std::vector<TCryptClass> classes = {THash::StaticClass(), TChecksum::StaticClass(), TChecksum_CRC::StaticClass()};
    for (const TClassListing& listing : ListRegisteredClasses(THash::StaticClass(), nullptr, lmClassName))
        classes.push_back(listing.Class);
    return classes;
}

} // namespace

TEST(HashSelfTestData, EveryClassKnowsItsOwnDigestOfTheFixedMessage)
{
    const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::vector<TCryptClass> classes = HashClasses();
    // At least 36 classes must be found, so a registry that has lost classes fails here instead of
    // passing with a shorter loop.
    ASSERT_GE(classes.size(), 36u);
    for (TCryptClass cls : classes) {
        const uint8_t* known = SelfTestDataOf(cls);
        ASSERT_NE(known, nullptr) << cls->Name;
        const int32_t size = DigestSizeOf(cls);
        const SecureBuffer digest = HashDigest(cls, message);
        // The size is asserted before the hex comparison because Hex reads size bytes from known,
        // and a digest of another length would make the comparison meaningless.
        ASSERT_EQ(digest.size(), static_cast<std::size_t>(size)) << cls->Name;
        EXPECT_EQ(Hex(known, size), Hex(digest.data(), digest.size())) << cls->Name;
    }
}

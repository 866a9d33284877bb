// Behaviour of the MD4 family beyond the known answers: splitting, padding
// boundaries, the keystream and scramble actions, and the class data.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypto/hash.h"
#include "crypto/hashes/md4_family_compress.h"
#include "crypto/registry.h"
#include "tests/crypto/hash_test_util.h"

namespace morvel {
namespace {

using namespace hashtest;

const std::vector<TCryptClass>& FamilyClasses()
{
    // The nine MD4-family classes used by the split and keystream tests.
    static const std::vector<TCryptClass> classes = {
        THash_MD4::StaticClass(),       THash_MD5::StaticClass(),       THash_SHA::StaticClass(),
        THash_SHA1::StaticClass(),      THash_RipeMD128::StaticClass(), THash_RipeMD160::StaticClass(),
        THash_RipeMD256::StaticClass(), THash_RipeMD320::StaticClass(), THash_Tiger::StaticClass()};
    return classes;
}

TEST(HashMd4Family, PiecesOfAnySizeGiveTheSameDigest)
{
    // Cuts chosen to land on and around the 55/56/64-byte boundaries.
    const std::vector<std::vector<size_t>> cutPatterns = {
        {1}, {55}, {56}, {63}, {64}, {65}, {55, 1, 8}, {56, 8, 64, 1}, {3, 64, 61, 128, 7}, {200}};
    // The sizes put the padding marker and the 8-byte length in every position around one and two
    // 64-byte blocks.
    const std::vector<size_t> sizes = {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000};
    ExpectCutsDoNotMatter(FamilyClasses(), cutPatterns, sizes);
}

// Counts the blocks it compresses.
class THash_CountingMD5 : public THash_MD5 {
    MORVEL_CRYPT_CLASS(THash_CountingMD5, THash_MD5)

public:
    int Blocks = 0;
    // Every compressed block is counted, including the one or two blocks that padding adds at
    // finish.
    void TransformBlock(const uint8_t* block) override
    {
        ++Blocks;
        THash_MD5::TransformBlock(block);
    }
};

TEST(HashMd4Family, FiftyFiveBytesFinishInOneBlockFiftySixInTwo)
{
    const struct {
        size_t Size;
        int Blocks;
    } cases[] = {{0, 1}, {55, 1}, {56, 2}, {63, 2}, {64, 2}, {119, 2}, {120, 3}};
    for (const auto& c : cases) {
        TRef<THash_CountingMD5> hash = NewProtection<THash_CountingMD5>();
        hash->ResetDigest();
        const std::string message = Pattern(c.Size);
        hash->HashData(message.data(), static_cast<int64_t>(message.size()));
        hash->FinishDigest();
        EXPECT_EQ(hash->Blocks, c.Blocks) << c.Size;
    }
}

TEST(HashMd4Family, EncodingZerosYieldsTheDigestKeystream)
{
    std::vector<uint8_t> data(32, 0);
    TRef<THash> md5 = NewHash(THash_MD5::StaticClass());
    md5->ProcessBuffer(data.data(), 32, actEncode);
    // Encoding zeros exposes the keystream itself, since each byte is the keystream byte XORed
    // with 0.
    EXPECT_EQ(Hex(data.data(), 32), "054de9cf5f9ea623bbb8dc4781685a58d2edad4bde2a0c2b901b93e5bcfe3692");

    // The first 16 bytes are the digest of MD5's own initial state.
    const uint8_t initialState[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                      0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    const SecureBuffer first = HashDigest(THash_MD5::StaticClass(), initialState, 16);
    EXPECT_EQ(Hex(first.data(), 16), Hex(data.data(), 16));

    // Decoding with a fresh object restores the zeros.
    TRef<THash> fresh = NewHash(THash_MD5::StaticClass());
    // A fresh object regenerates the same keystream from the reset state, so decoding needs no
    // state from the encoder.
    fresh->ProcessBuffer(data.data(), 32, actDecode);
    EXPECT_EQ(data, std::vector<uint8_t>(32, 0));
}

TEST(HashMd4Family, KeystreamDecodesForEveryMember)
{
    // The length is longer than 8192 bytes and not a multiple of the block size, so the last
    // keystream block is partial.
    const std::string plain = Pattern(8192 + 77);
    for (TCryptClass cls : FamilyClasses()) {
        std::string data = plain;
        NewHash(cls)->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actEncode);
        EXPECT_NE(data, plain) << cls->Name;
        NewHash(cls)->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actDecode);
        EXPECT_EQ(data, plain) << cls->Name;
    }
}

TEST(HashMd4Family, AbsorbingItsOwnDigestReadsStateAsItChanges)
{
    // The keystream absorbs the digest from inside the object. When the block
    // fills part-way, the rest is read from the state the compression has
    // just changed, exactly as two separate calls would read it.
    TRef<THash> once = NewHash(THash_RipeMD320::StaticClass());
    TRef<THash> twice = NewHash(THash_RipeMD320::StaticClass());
    for (THash* h : {once.get(), twice.get()}) {
        h->ResetDigest();
        // The input is the object's own 40-byte digest, so input and state share memory.
        h->HashData(h->DigestBytes(), 40);
        // After 40 absorbed bytes, another 40 gives 80 bytes. The block ends after the first 24 of
        // them (40 + 24 = 64).
        h->FinishDigest(); // 40 bytes absorbed: the next 40 cross a block end
    }
    once->HashData(once->DigestBytes(), 40);
    twice->HashData(twice->DigestBytes(), 24);
    // The split at 24 matches the block end, so the second call reads the state after the
    // compression, as the single call must too.
    twice->HashData(twice->DigestBytes() + 24, 16);
    once->FinishDigest();
    twice->FinishDigest();
    EXPECT_EQ(Hex(once->DigestBytes(), 40), Hex(twice->DigestBytes(), 40));
}

TEST(HashMd4Family, ScramblingReplacesChunksByDigests)
{
    std::string data = "abc";
    NewHash(THash_MD5::StaticClass())->ProcessBuffer(data.data(), 3, actScramble);
    // A 3-byte chunk becomes the first 3 bytes of MD5("abc"), 900150....
    EXPECT_EQ(Hex(data.data(), 3), "900150");
}

TEST(HashMd4Family, ShaInstructionsMatchThePortableCompression)
{
    // The test is skipped rather than failed on processors without the instructions.
    if (!Sha1HasShaExtensions())
        GTEST_SKIP() << "no SHA instructions on this processor";
    // A fixed seed makes every run use the same blocks and states, so a failure can be reproduced.
    std::mt19937 random(1);
    for (size_t count : {1, 2, 3, 7}) {
        for (int round = 0; round < 50; ++round) {
            std::vector<uint8_t> blocks(64 * count);
            uint8_t a[40], b[40];
            for (auto& x : blocks)
                x = static_cast<uint8_t>(random());
            // Both states start from identical bytes, so any difference comes from the two
            // compressions.
            for (int i = 0; i < 40; ++i)
                a[i] = b[i] = static_cast<uint8_t>(random());
            Sha1CompressPortable(a, blocks.data(), count);
            Sha1CompressShaExtensions(b, blocks.data(), count);
            // ASSERT stops at the first mismatch and reports the block count and the round.
            ASSERT_EQ(Hex(a, 40), Hex(b, 40)) << count << " blocks, round " << round;
        }
    }
}

TEST(HashMd4Family, ClassesCarryTheirDigestSizesAndNames)
{
    const struct {
        TCryptClass Class;
        int32_t Size;
        const char* Name;
    } cases[] = {
        {THash_MD4::StaticClass(), 16, "Message Digest 4"},
        {THash_MD5::StaticClass(), 16, "Message Digest 5"},
        {THash_SHA::StaticClass(), 20, "Secure Hash Algorithm"},
        {THash_SHA1::StaticClass(), 20, "Secure Hash Algorithm 1"},
        {THash_RipeMD128::StaticClass(), 16, "Ripe Message Digest 128"},
        {THash_RipeMD160::StaticClass(), 20, "Ripe Message Digest 160"},
        {THash_RipeMD256::StaticClass(), 32, "Ripe Message Digest 256"},
        {THash_RipeMD320::StaticClass(), 40, "Ripe Message Digest 320"},
        {THash_Tiger::StaticClass(), 24, "Tiger"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DigestSizeOf(c.Class), c.Size) << c.Name;
        EXPECT_EQ(NewHash(c.Class)->DigestSize(), c.Size) << c.Name;
        EXPECT_EQ(RegisteredName(c.Class), c.Name);
        // Each display name must find its own class through the registry.
        EXPECT_EQ(FindRegisteredClass(c.Name, THash::StaticClass()), c.Class);
    }
    // The original SHA sits below RIPEMD-160 in the class tree, SHA-1 below SHA.
    EXPECT_TRUE(THash_SHA::StaticClass()->InheritsFrom(THash_RipeMD160::StaticClass()));
    EXPECT_TRUE(THash_SHA1::StaticClass()->InheritsFrom(THash_SHA::StaticClass()));
    // A null class reports a digest size of 0.
    EXPECT_EQ(DigestSizeOf(nullptr), 0);
}

TEST(HashMd4Family, HashesAreListedInRegistrationOrder)
{
    std::vector<std::string> names;
    for (const auto& entry : ListRegisteredClasses(THash::StaticClass(), nullptr, lmDisplayName))
        names.push_back(entry.Text);
    const std::vector<std::string> expected = {"Message Digest 4",
                                               "Message Digest 5",
                                               "Secure Hash Algorithm",
                                               "Secure Hash Algorithm 1",
                                               "Ripe Message Digest 128",
                                               "Ripe Message Digest 160",
                                               "Ripe Message Digest 256",
                                               "Ripe Message Digest 320",
                                               "Tiger",
                                               "XOR-16",
                                               "XOR-32",
                                               "CRC-10",
                                               "CRC-12",
                                               "CRC-16 ZModem",
                                               "CRC-32 ZModem",
                                               "CRC-16 CCITT",
                                               "CRC-16",
                                               "CRC-24",
                                               "CRC-32",
                                               "CRC-32 CCITT"};
    // Other hashes may stand between these; the relative order is fixed.
    size_t next = 0;
    for (const std::string& name : names)
        if (next < expected.size() && name == expected[next])
            ++next;
    EXPECT_EQ(next, expected.size());
}

} // namespace
} // namespace morvel

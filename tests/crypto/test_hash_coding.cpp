// THash as a coding object: the five actions, the digest hooks with a
// chained protection, TMAC keying and the free helpers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/buffer_utils.h"
#include "crypto/hash.h"
#include "crypto/stream.h"
#include "crypto/string_format.h"
#include "tests/crypto/hash_test_util.h"

namespace morvel {
namespace {

using hashtest::Hex;

// XORs every byte it codes with a constant and counts its chunks.
class THashTest_Xor : public TProtection {
    // This registers the test class with the crypt class machinery, so NewProtection can create it
    // and StaticClass can name it.
    MORVEL_CRYPT_CLASS(THashTest_Xor, TProtection)

public:
    // Every byte the chain codes is XORed with this mask. The same call therefore both encodes and
    // decodes.
    uint8_t Mask = 0x5A;
    // Counts CodeChunk calls, so tests can check how often the hash hands work to its chain.
    int Chunks = 0;
    void CodeChunk(void* buffer, int64_t size, TAction action) override
    {
        ++Chunks;
        auto* p = static_cast<uint8_t*>(buffer);
        for (int64_t i = 0; i < size; ++i)
            p[i] ^= Mask;
        // After the bytes are masked, the chunk is passed on to the base implementation.
        TProtection::CodeChunk(buffer, size, action);
    }
};

std::string Md5Hex(std::string_view data)
{
    const SecureBuffer d = HashDigest(THash_MD5::StaticClass(), data);
    return Hex(d.data(), d.size());
}

std::string Masked(std::string hex, uint8_t mask)
{
    // The string is copied and each pair of hex digits is replaced in place by two new digits, so
    // the length and every index stay fixed.
    std::string bytes = hex;
    for (size_t i = 0; i < hex.size(); i += 2) {
        // For example, with the mask 0x5A the pair "90" becomes 0x90 ^ 0x5A = 0xCA, written as
        // "ca".
        const unsigned v = std::stoul(hex.substr(i, 2), nullptr, 16) ^ mask;
        bytes.replace(i, 2, Hex(&v, 1));
    }
    return bytes;
}

TEST(HashCoding, CalculateHashesWithoutChangingTheData)
{
    std::string data(20000, 'x');
    // i % 251 gives a pattern whose period is not a multiple of any block size.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    const std::string copy = data;
    TRef<THash> hash = NewHash(THash_RipeMD160::StaticClass());
    // actCalculate only reads: the data must be unchanged and the digest must equal HashDigest
    // over the same bytes.
    hash->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actCalculate);
    EXPECT_EQ(data, copy);
    const SecureBuffer expected = HashDigest(THash_RipeMD160::StaticClass(), data);
    EXPECT_EQ(Hex(hash->DigestBytes(), 20), Hex(expected.data(), 20));

    // Through the stream driver: 8192-byte chunks continue one digest.
    TMemoryStream stream(data);
    TRef<THash> streamed = NewHash(THash_RipeMD160::StaticClass());
    streamed->ProcessStream(&stream, nullptr, actCalculate);
    EXPECT_EQ(Hex(streamed->DigestBytes(), 20), Hex(expected.data(), 20));
    // The stream's contents are left as they were.
    EXPECT_EQ(stream.View(), copy);
}

TEST(HashCoding, CodingRunsEndWithAResetDigest)
{
    std::vector<uint8_t> data(40, 1);
    TRef<THash> hash = NewHash(THash_MD5::StaticClass());
    hash->ProcessBuffer(data.data(), 40, actEncode);
    // MD5's initial words, little-endian: no keystream state remains.
    EXPECT_EQ(Hex(hash->DigestBytes(), 16), "0123456789abcdeffedcba9876543210");
}

TEST(HashCoding, WipeStartsFromARandomDigest)
{
    const std::string plain(64, 'w');
    std::string a = plain, b = plain;
    NewHash(THash_SHA1::StaticClass())->ProcessBuffer(a.data(), 64, actWipe);
    NewHash(THash_SHA1::StaticClass())->ProcessBuffer(b.data(), 64, actWipe);
    EXPECT_NE(a, plain);
    // Two wipes of the same input differ, so each wipe cannot start from a fixed state.
    EXPECT_NE(a, b);
}

TEST(HashCoding, ChainedProtectionCodesTheFinishedDigest)
{
    TRef<THashTest_Xor> xorer = NewProtection<THashTest_Xor>();
    TRef<THash> hash = NewHash(THash_MD5::StaticClass(), xorer.get());
    hash->ResetDigest();
    hash->HashData("abc", 3);
    hash->FinishDigest();
    // The finished digest passes through the chain once, which XORs every byte with 0x5A.
    EXPECT_EQ(Hex(hash->DigestBytes(), 16), Masked(Md5Hex("abc"), 0x5A));
}

TEST(HashCoding, CalculateSetsTheChainAsideWhileHashing)
{
    // The chained protection codes the data after the hash has read it, and
    // codes the digest once, at the end.
    TRef<THashTest_Xor> xorer = NewProtection<THashTest_Xor>();
    TRef<THash> hash = NewHash(THash_MD5::StaticClass(), xorer.get());
    std::string data = "abc";
    hash->ProcessBuffer(data.data(), 3, actCalculate);
    // The chain has masked the data, but the digest below is still that of the unmasked "abc". The
    // hash read the data before the chain coded it.
    EXPECT_EQ(data, std::string({'a' ^ 0x5A, 'b' ^ 0x5A, 'c' ^ 0x5A}));
    EXPECT_EQ(Hex(hash->DigestBytes(), 16), Masked(Md5Hex("abc"), 0x5A));
    // There are exactly two chain calls: one for the data and one for the finished digest.
    EXPECT_EQ(xorer->Chunks, 2);
    // The chain set aside during hashing is back in place afterwards.
    EXPECT_EQ(hash->ChainedProtection(), xorer.get());
}

TEST(HashCoding, DecodeLetsTheChainDecodeFirst)
{
    // Encoding: keystream, then the chain; decoding: the chain, then the
    // keystream, so the round trip holds.
    const std::string plain = "chained keystream round trip";
    std::string data = plain;
    TRef<THashTest_Xor> xorer = NewProtection<THashTest_Xor>();
    // Each direction uses a new object with the same chain. The decode reverses both layers in the
    // opposite order.
    NewHash(THash_SHA::StaticClass(), xorer.get())->ProcessBuffer(data.data(), int64_t(data.size()), actEncode);
    NewHash(THash_SHA::StaticClass(), xorer.get())->ProcessBuffer(data.data(), int64_t(data.size()), actDecode);
    EXPECT_EQ(data, plain);
}

TEST(HashCoding, ActionsOutsideTheSetOnlyReachTheChain)
{
    TRef<THashTest_Xor> xorer = NewProtection<THashTest_Xor>();
    TRef<THash> hash = NewHash(THash_MD5::StaticClass(), xorer.get());
    // Only actCalculate is in the hash's own set, so an encode request does not apply the
    // keystream.
    hash->SetActionSet(ActionBit(actCalculate));
    std::string data = "xyz";
    hash->ProcessBuffer(data.data(), 3, actEncode);
    // The data shows only the chain's XOR.
    EXPECT_EQ(data, std::string({'x' ^ 0x5A, 'y' ^ 0x5A, 'z' ^ 0x5A}));
}

TEST(HashCoding, NoBufferCodesNothing)
{
    TRef<THashTest_Xor> xorer = NewProtection<THashTest_Xor>();
    TRef<THash> hash = NewHash(THash_MD5::StaticClass(), xorer.get());
    // A null buffer returns before anything else happens: the chain is never called and stays
    // attached.
    hash->CodeChunk(nullptr, 16, actEncode);
    EXPECT_EQ(xorer->Chunks, 0);
    EXPECT_EQ(hash->ChainedProtection(), xorer.get());
}

TEST(HashCoding, AHashWithoutDigestLeavesDataAlone)
{
    // The base class has no digest, so it has no keystream either.
    TRef<THash> base = NewHash(THash::StaticClass());
    ASSERT_TRUE(base);
    std::string data = "unchanged";
    // Neither encoding nor scrambling changes anything when the class has no digest.
    base->ProcessBuffer(data.data(), int64_t(data.size()), actEncode);
    base->ProcessBuffer(data.data(), int64_t(data.size()), actScramble);
    EXPECT_EQ(data, "unchanged");
}

TEST(HashCoding, MacWithoutPasswordLeavesTheDigestUnkeyed)
{
    TRef<TMAC> mac = NewProtection<TMAC>("");
    // An empty password leaves the MAC result equal to plain MD5.
    EXPECT_EQ(Hex(HashDigest(THash_MD5::StaticClass(), "data", mac.get()).data(), 16), Md5Hex("data"));
}

TEST(HashCoding, MacKeysTheStartingStateWithThePasswordDigest)
{
    const std::string keyed1 =
        Hex(HashDigest(THash_MD5::StaticClass(), "data", NewProtection<TMAC>("one").get()).data(), 16);
    const std::string keyed2 =
        Hex(HashDigest(THash_MD5::StaticClass(), "data", NewProtection<TMAC>("two").get()).data(), 16);
    EXPECT_NE(keyed1, Md5Hex("data"));
    EXPECT_NE(keyed2, Md5Hex("data"));
    EXPECT_NE(keyed1, keyed2);

    // The same by hand: the starting state XOR the password's digest.
    TRef<THash> manual = NewHash(THash_MD5::StaticClass());
    manual->ResetDigest();
    const SecureBuffer key = HashDigest(THash_MD5::StaticClass(), "one");
    // The password's digest is XORed in place into the reset state before any data is hashed. TMAC
    // must reproduce this to match keyed1.
    XorInto(key.data(), manual->DigestBytes(), 16, manual->DigestBytes());
    manual->HashData("data", 4);
    manual->FinishDigest();
    EXPECT_EQ(Hex(manual->DigestBytes(), 16), keyed1);
}

TEST(HashCoding, MacChainCodesThePasswordDigestAndSealsTheResult)
{
    TRef<THashTest_Xor> xorer = NewProtection<THashTest_Xor>();
    TRef<TMAC> mac = NewProtection<TMAC>("one", xorer.get());
    const SecureBuffer sealed = HashDigest(THash_MD5::StaticClass(), "data", mac.get());

    TRef<THash> manual = NewHash(THash_MD5::StaticClass());
    manual->ResetDigest();
    // With a chain on the MAC, the password's digest is itself coded by the chain before it keys
    // the state.
    const SecureBuffer key = HashDigest(THash_MD5::StaticClass(), "one", xorer.get());
    XorInto(key.data(), manual->DigestBytes(), 16, manual->DigestBytes());
    manual->HashData("data", 4);
    manual->FinishDigest();
    // The MAC result is also coded by the chain once more at the end, so the hand-built digest is
    // compared after masking.
    EXPECT_EQ(Hex(sealed.data(), 16), Masked(Hex(manual->DigestBytes(), 16), 0x5A));
}

TEST(HashCoding, MacKeysTheKeystream)
{
    std::string a(32, '\0'), b(32, '\0');
    // The MAC keys the keystream as well, so the same zeros encode differently with and without a
    // password.
    NewHash(THash_MD5::StaticClass(), NewProtection<TMAC>("pw").get())->ProcessBuffer(a.data(), 32, actEncode);
    NewHash(THash_MD5::StaticClass())->ProcessBuffer(b.data(), 32, actEncode);
    EXPECT_NE(a, b);
    // Decoding with the same password restores the zeros.
    NewHash(THash_MD5::StaticClass(), NewProtection<TMAC>("pw").get())->ProcessBuffer(a.data(), 32, actDecode);
    EXPECT_EQ(a, std::string(32, '\0'));
}

TEST(HashCoding, HashToTextEncodesTheDigestInAStringFormat)
{
    // fmtCopy returns the raw digest bytes, so they are hex-encoded here for the comparison with
    // the well-known SHA-1 of "abc".
    const std::string raw = HashToText(THash_SHA1::StaticClass(), "abc", nullptr, fmtCopy);
    EXPECT_EQ(Hex(raw.data(), raw.size()), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HashToText(THash_MD5::StaticClass(), "abc", nullptr, fmtHEXL), "900150983cd24fb0d6963f7d28e17f72");
    // The default format is Base64 of the same MD5 digest shown in lowercase hex on the line
    // above.
    EXPECT_EQ(HashToText(THash_MD5::StaticClass(), "abc", nullptr, fmtDefault), "kAFQmDzST7DWlj99KOF/cg==");
    // A null class gives an empty string.
    EXPECT_TRUE(HashToText(nullptr, "abc", nullptr, fmtCopy).empty());
}

TEST(HashCoding, NewHashRefusesClassesThatAreNoHash)
{
    // NewHash gives a null reference both for no class and for a registered class that is not a
    // hash.
    EXPECT_FALSE(NewHash(nullptr));
    EXPECT_FALSE(NewHash(THashTest_Xor::StaticClass()));
    // HashDigest of a non-hash class returns an empty buffer.
    EXPECT_TRUE(HashDigest(THashTest_Xor::StaticClass(), "abc").empty());
}

} // namespace
} // namespace morvel

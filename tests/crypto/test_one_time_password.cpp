// The one-time-password challenge component: parsing and building challenge
// lines and the rules of its properties.

#include <gtest/gtest.h>

#include <string>

#include "crypto/checksum.h"
#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "crypto/one_time_password.h"

namespace morvel {
namespace {

// Returns the error code of the EOTP that SetChallenge throws, or 0 when the challenge is
// accepted. Exceptions of other types pass through.
uint32_t ChallengeError(TOneTimePassword& otp, std::string_view challenge)
{
    try {
        otp.SetChallenge(challenge);
    } catch (const EOTP& e) {
        return e.ErrorCode();
    }
    return 0;
}

// Also true for empty text, since find_first_not_of then returns npos.
bool IsUpperHex(std::string_view s)
{
    return s.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

TEST(OneTimePassword, FreshComponentMakesASeed)
{
    TOneTimePassword otp;
    EXPECT_EQ(otp.Format(), 1760);
    EXPECT_EQ(otp.HashClass(), THash_MD4::StaticClass());
    EXPECT_EQ(otp.Ident(), "otp-");
    const std::string challenge = otp.GetChallenge();
    // A fresh challenge is "otp-MD4 0 " followed by a seed of four upper-case hex digits, fourteen
    // characters in all.
    ASSERT_EQ(challenge.size(), std::string("otp-MD4 0 ").size() + 4);
    EXPECT_EQ(challenge.substr(0, 10), "otp-MD4 0 ");
    EXPECT_TRUE(IsUpperHex(challenge.substr(10)));
    EXPECT_EQ(otp.Seed(), challenge.substr(10));
    EXPECT_EQ(otp.GetChallenge(), challenge); // the seed is kept
}

TEST(OneTimePassword, ParsesAndRebuildsAChallenge)
{
    TOneTimePassword otp;
    // The lower-case md5 selects THash_MD5. GetChallenge rebuilds the line with MD5 in upper case,
    // and the trailing ext sets Extended.
    otp.SetChallenge("otp-md5 499 ke1234 ext");
    EXPECT_EQ(otp.HashClass(), THash_MD5::StaticClass());
    EXPECT_EQ(otp.Count(), 499);
    EXPECT_EQ(otp.Seed(), "ke1234");
    EXPECT_TRUE(otp.Extended());
    EXPECT_EQ(otp.Algorithm(), "Message Digest 5");
    EXPECT_EQ(otp.GetChallenge(), "otp-MD5 499 ke1234 ext");

    // Without a trailing ext, Extended is cleared again.
    otp.SetChallenge("otp-RipeMD320 0 5D2E");
    EXPECT_EQ(otp.HashClass(), THash_RipeMD320::StaticClass());
    EXPECT_FALSE(otp.Extended());
    EXPECT_EQ(otp.GetChallenge(), "otp-RipeMD320 0 5D2E");

    // By display name and by full class name, any case; separators between parts.
    otp.SetChallenge("otp-THASH_SHA1,7;seed2 EXTENDED");
    // The comma and semicolon split the parts just as a space does, and EXTENDED in upper case is
    // accepted.
    EXPECT_EQ(otp.HashClass(), THash_SHA1::StaticClass());
    EXPECT_EQ(otp.Count(), 7);
    EXPECT_TRUE(otp.Extended());
}

TEST(OneTimePassword, SKeyChallengeKeepsTheIdent)
{
    TOneTimePassword otp;
    otp.SetChallenge("otp-sha1 5 abc");
    // An s/key challenge forces MD4 but leaves Ident at otp-, so the rebuilt line starts with
    // otp-. Setting the ident to S/Key then changes only the prefix.
    otp.SetChallenge("s/key 99 TeSt");
    EXPECT_EQ(otp.HashClass(), THash_MD4::StaticClass());
    EXPECT_EQ(otp.Count(), 99);
    EXPECT_EQ(otp.Seed(), "TeSt");
    EXPECT_EQ(otp.Ident(), "otp-");
    EXPECT_EQ(otp.GetChallenge(), "otp-MD4 99 TeSt");
    otp.SetIdent("S/Key");
    EXPECT_EQ(otp.GetChallenge(), "S/Key 99 TeSt");
}

TEST(OneTimePassword, MalformedChallenges)
{
    const struct {
        const char* Challenge;
        uint32_t Error;
        const char* Why;
    } cases[] = {
        {"otp-md5 499", 0x10001, "the count ends the text"},
        {"otp-md5 499 ", 0x10002, "no seed"},
        {"otp-nohash 499 seed", 0x10001, "no registered hash of that name"},
        {"otp-md5 499 see_d", 0x10002, "an underscore in the seed"},
        {"otp-md5 many seed", 0x10001, "the count is no number"},
        {"otp-md5 99999999999 seed", 0x10001, "the count is beyond 32 bits"},
        {"otp-", 0x10001, "nothing after otp-"},
        {"otp-md5", 0x10001, "the name ends the text"},
        {"md5 499 seed", 0x10001, "neither otp- nor s/key"},
        {"s/key", 0x10001, "nothing after s/key"},
        {"s/key 99", 0x10001, "the count ends the text"},
        {"otp- 5 seed", 0x10001, "an empty algorithm name"},
    };
    // Each case starts from a valid challenge, so the test can check that a rejected challenge
    // leaves every property as it was.
    for (const auto& c : cases) {
        TOneTimePassword otp;
        otp.SetChallenge("otp-sha1 5 keep");
        // Per the table, seed faults give 0x10002 and every other fault gives 0x10001.
        EXPECT_EQ(ChallengeError(otp, c.Challenge), c.Error) << c.Why;
        EXPECT_EQ(otp.GetChallenge(), "otp-SHA1 5 keep") << c.Why << ": properties unchanged";
    }
}

TEST(OneTimePassword, ErrorMessages)
{
    TOneTimePassword otp;
    try {
        otp.SetChallenge("nothing");
        FAIL() << "no exception";
    } catch (const EOTP& e) {
        EXPECT_EQ(e.Message(), "Challenge is not an RFC2289 Format.");
    }
    try {
        otp.SetChallenge("otp-md4 1 ");
        FAIL() << "no exception";
    } catch (const EOTP& e) {
        EXPECT_EQ(e.Message(), "Invalid Seed Value in OTPCalc.");
    }
}

TEST(OneTimePassword, BlankChallengeResets)
{
    TOneTimePassword otp;
    otp.SetChallenge("otp-md5 499 ke1234 ext");
    // Text of blanks only is not an error. It resets the hash, ident, count, seed and Extended to
    // their fresh values.
    otp.SetChallenge("   ");
    EXPECT_EQ(otp.HashClass(), THash_MD4::StaticClass());
    EXPECT_EQ(otp.Ident(), "otp-");
    EXPECT_EQ(otp.Count(), 0);
    EXPECT_EQ(otp.Seed(), "");
    EXPECT_FALSE(otp.Extended());
}

TEST(OneTimePassword, HashClassRules)
{
    TOneTimePassword otp;
    const struct {
        TCryptClass Given;
        TCryptClass Chosen;
        const char* Why;
    } cases[] = {
        {nullptr, THash_MD4::StaticClass(), "none"},
        {TChecksum_CRC32::StaticClass(), THash_MD4::StaticClass(), "a checksum"},
        {THash_SHA1::StaticClass(), THash_SHA1::StaticClass(), "a hash of 20 bytes"},
        {THash_MD5::StaticClass(), THash_MD5::StaticClass(), "a hash of 16 bytes"},
    };
    for (const auto& c : cases) {
        // The same object carries over between cases. A null class or a checksum class falls back
        // to MD4, while SHA1 and MD5 are kept.
        otp.SetHashClass(c.Given);
        EXPECT_EQ(otp.HashClass(), c.Chosen) << c.Why;
    }
    otp.SetAlgorithm("Secure Hash Algorithm 1");
    EXPECT_EQ(otp.HashClass(), THash_SHA1::StaticClass());
    // An unknown algorithm name also falls back to MD4 instead of keeping SHA1.
    otp.SetAlgorithm("no such hash");
    EXPECT_EQ(otp.HashClass(), THash_MD4::StaticClass());

    // The s/key ident forces MD4, and choosing another hash afterwards switches the ident back to
    // otp-.
    otp.SetIdent("s/key");
    EXPECT_EQ(otp.HashClass(), THash_MD4::StaticClass());
    otp.SetHashClass(THash_MD5::StaticClass());
    EXPECT_EQ(otp.Ident(), "otp-");
}

TEST(OneTimePassword, SeedKeepsLettersAndDigits)
{
    TOneTimePassword otp;
    // Spaces, hyphens and underscores are dropped and only letters and digits are kept, whereas
    // SetChallenge rejects a seed containing an underscore.
    otp.SetSeed(" ke-12_34 ");
    EXPECT_EQ(otp.Seed(), "ke1234");
}

} // namespace
} // namespace morvel

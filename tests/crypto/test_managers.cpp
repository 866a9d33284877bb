/*
 * Checks the defaults and name handling of THashManager and TCipherManager, and text coding
 * through a cipher manager. Fresh managers select RipeMD256 and Blowfish in CTS mode. Names match
 * in display, class or short form in any case, and unknown names fall back to the defaults.
 * Further tests cover a mode change reaching the live cipher, losing the key when the class is
 * cleared, and clearing the global progress event after a failed file operation.
 */
#include "crypto/managers.h"

#include "crypto/exceptions.h"
#include "crypto/hash.h"

#include <gtest/gtest.h>

using namespace morvel;

TEST(Managers, FreshManagersReadTheDefaultClasses)
{
    THashManager hashes;
    TCipherManager ciphers;
    EXPECT_EQ(hashes.Algorithm(), "Ripe Message Digest 256");
    EXPECT_EQ(ciphers.Algorithm(), "Blowfish");
    EXPECT_EQ(ciphers.Mode(), cmCTS);
    EXPECT_EQ(hashes.Description(), "256bit Digestsize");
}

TEST(Managers, NamesSelectTheSameClassInAnyForm)
{
    for (const char* name : {"Ripe Message Digest 320", "THash_RipeMD320", "ripemd320", "RIPE MESSAGE DIGEST 320"}) {
        THashManager hashes;
        hashes.SetAlgorithm(name);
        EXPECT_EQ(hashes.Algorithm(), "Ripe Message Digest 320") << name;
    }
    THashManager unknown;
    unknown.SetAlgorithm("no such hash");
    EXPECT_EQ(unknown.Algorithm(), "Ripe Message Digest 256");
}

TEST(Managers, UnknownCipherReadsBackAsTheDefault)
{
    TCipherManager ciphers;
    ciphers.SetAlgorithm("no such cipher");
    EXPECT_EQ(ciphers.Algorithm(), "Blowfish");
}

TEST(Managers, ModeReachesTheLiveCipher)
{
    TCipherManager ciphers;
    // The reference is taken before SetMode, so the mode change must reach the cipher object that
    // already exists.
    TCipher& cipher = ciphers.CipherInstance();
    ciphers.SetMode(cmCBC);
    EXPECT_EQ(cipher.Mode(), cmCBC);
}

TEST(Managers, TextRoundTripAndEmptyText)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("password");
    // Empty text encodes to empty text.
    EXPECT_EQ(ciphers.EncodeText(""), "");
    const std::string sealed = ciphers.EncodeText("attack at dawn");
    EXPECT_NE(sealed, "attack at dawn");
    EXPECT_EQ(ciphers.DecodeText(sealed), "attack at dawn");
}

TEST(Managers, ChangingTheCipherDropsTheKey)
{
    TCipherManager ciphers;
    ciphers.InitKey("password");
    ciphers.SetAlgorithm("TCipher_Blowfish"); // same class: key kept
    EXPECT_NO_THROW(ciphers.EncodeText("x"));
    // An unknown name clears the class and drops the keyed object, so coding must then throw
    // ECipher with code 0x30003.
    ciphers.SetAlgorithm("no such cipher"); // class cleared: object dropped
    try {
        ciphers.EncodeText("x");
        FAIL() << "an unkeyed cipher must refuse to code";
    } catch (const ECipher& e) {
        EXPECT_EQ(e.ErrorCode(), 0x30003u);
    }
}

TEST(Managers, ProgressEventIsRemovedAfterAFailedFileOperation)
{
    TCipherManager ciphers;
    ciphers.InitKey("password");
    ciphers.OnProgress = [](TCryptObject*, int64_t, int64_t) {};
    EXPECT_ANY_THROW(ciphers.EncodeFileTo("/nonexistent/file", "/nonexistent/out"));
    // After the throw no progress event may remain installed, so the handler set through
    // OnProgress must be removed even on failure.
    EXPECT_FALSE(GetProgressEvent());
}

// Key set-up, vectors, flags and coding runs of TCipher, and the key rules of
// each cipher beyond its standard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

Bytes Digest(TCryptClass hashClass, std::string_view text)
{
    // Copied out of the SecureBuffer so the digest can be compared and resized as plain bytes.
    SecureBuffer d = HashDigest(hashClass, text);
    return Bytes(d.begin(), d.end());
}

Bytes VectorOf(const TCipher& c)
{
    // The first BlockSize bytes of the initial vector.
    return Bytes(c.InitialVector(), c.InitialVector() + c.BlockSize());
}

Bytes RegisterOf(const TCipher& c)
{
    // The first BlockSize bytes of the chain register, the chaining state a run moves.
    return Bytes(c.ChainRegister(), c.ChainRegister() + c.BlockSize());
}

class CipherKeys : public ::testing::TestWithParam<CipherCase> {};

TEST_P(CipherKeys, InitKeyUsesThePasswordDigestCutToKeySize)
{
    // The empty password is included, so its digest must key the cipher too.
    const TCryptClass cls = GetParam().Class;
    for (std::string_view password : {"secret", ""}) {
        TRef<TCipher> cipher = NewCipher(cls);
        cipher->InitKey(password);
        // InitKey sets both flags; a raw Init sets only Initialized, as checked below.
        EXPECT_TRUE(cipher->GetFlag(kFlagInitialized));
        EXPECT_TRUE(cipher->GetFlag(kFlagKeyed));

        Bytes digest = Digest(THash_RipeMD256::StaticClass(), password);
        // The digest is cut to KeySize. For example, a 32-byte RipeMD256 digest becomes 16 bytes
        // for a 16-byte key, and a digest shorter than the key is passed whole.
        digest.resize(std::min<size_t>(digest.size(), cipher->KeySize()));
        TRef<TCipher> raw = RawKeyed(cls, digest);
        EXPECT_FALSE(raw->GetFlag(kFlagKeyed)) << "Init alone does not mark the cipher keyed";
        EXPECT_EQ(VectorOf(*cipher), VectorOf(*raw));
        // The vector and 1000 coded bytes must match raw keying with the cut digest.
        EXPECT_EQ(Encrypted(*cipher, Pattern(1000)), Encrypted(*raw, Pattern(1000)));
    }
}

TEST_P(CipherKeys, KeyHashKeepsNoPlainDigest)
{
    // One cipher is rekeyed in each of three modes in turn. After every InitKey, the first
    // digest-length bytes of the key hash must differ from the plain digest of the password.
    TRef<TCipher> cipher = NewCipher(GetParam().Class);
    for (TCipherMode mode : {cmCTS, cmCFB, cmCBCMAC}) {
        cipher->SetMode(mode);
        cipher->InitKey("secret");
        const Bytes digest = Digest(THash_RipeMD256::StaticClass(), "secret");
        THash* hash = cipher->KeyHash();
        EXPECT_FALSE(std::equal(digest.begin(), digest.end(), hash->DigestBytes())) << "mode " << int(mode);
    }
}

TEST_P(CipherKeys, OtherKeyHashGivesOtherKey)
{
    TRef<TCipher> a = NewCipher(GetParam().Class), b = NewCipher(GetParam().Class);
    a->InitKey("secret");
    // The key hash class is changed before InitKey, so the MD5 digest cut to KeySize becomes the
    // key.
    b->SetKeyHashClass(THash_MD5::StaticClass());
    b->InitKey("secret");
    EXPECT_NE(Encrypted(*a, Pattern(64)), Encrypted(*b, Pattern(64)));
    Bytes digest = Digest(THash_MD5::StaticClass(), "secret");
    digest.resize(std::min<size_t>(digest.size(), b->KeySize()));
    EXPECT_EQ(Encrypted(*b, Pattern(64)), Encrypted(*RawKeyed(GetParam().Class, digest), Pattern(64)));
}

TEST_P(CipherKeys, CreateWithPasswordKeys)
{
    // A password given to Create must key the cipher exactly as a later InitKey does.
    TRef<TCipher> created = NewCipher(GetParam().Class, "pw");
    TRef<TCipher> keyed = NewCipher(GetParam().Class);
    keyed->InitKey("pw");
    EXPECT_TRUE(created->GetFlag(kFlagKeyed));
    EXPECT_EQ(Encrypted(*created, Pattern(99)), Encrypted(*keyed, Pattern(99)));
}

TEST_P(CipherKeys, LongerKeysAreCut)
{
    const TCryptClass cls = GetParam().Class;
    const int32_t max = QuerySizes(cls).KeySize;
    // Nine bytes past the largest key size; only the first KeySize bytes may count.
    const Bytes key = Pattern(max + 9, 5);
    EXPECT_EQ(Encrypted(*RawKeyed(cls, key), Pattern(77)),
              Encrypted(*RawKeyed(cls, Bytes(key.begin(), key.begin() + max)), Pattern(77)));
    TRef<TCipher> cipher = NewCipher(cls);
    // A size of -5 must act like an empty key.
    cipher->Init(key.data(), -5, nullptr);
    EXPECT_EQ(Encrypted(*cipher, Pattern(77)), Encrypted(*RawKeyed(cls, Bytes{}), Pattern(77)))
        << "a negative size counts as 0";
}

TEST_P(CipherKeys, InitRawKeyTakesTheBytes)
{
    const TCryptClass cls = GetParam().Class;
    TRef<TCipher> cipher = NewCipher(cls);
    // The string's bytes become the key unhashed, and the cipher is not marked keyed.
    cipher->InitRawKey("raw key bytes");
    EXPECT_FALSE(cipher->GetFlag(kFlagKeyed));
    const std::string_view raw = "raw key bytes";
    EXPECT_EQ(Encrypted(*cipher, Pattern(50)), Encrypted(*RawKeyed(cls, Bytes(raw.begin(), raw.end())), Pattern(50)));
}

// With no vector given, Init sets the vector to the encryption of an all-0xFF block under the key.
// The saved vector and the chain register start at the same value, and a vector that is given is
// taken unchanged.
TEST_P(CipherKeys, InitialVectorIsEncryptedOnes)
{
    const TCryptClass cls = GetParam().Class;
    TRef<TCipher> cipher = RawKeyed(cls, Pattern(16));
    const Bytes zero(cipher->BlockSize(), 0);
    // A twin with a zero vector, whose bare EncryptBlock computes the expected E(all 0xFF).
    TRef<TCipher> twin = RawKeyed(cls, Pattern(16), zero.data());
    Bytes ones(cipher->BlockSize(), 0xFF);
    twin->EncryptBlock(ones.data());
    EXPECT_EQ(VectorOf(*cipher), ones);
    EXPECT_EQ(Bytes(cipher->SavedVector(), cipher->SavedVector() + cipher->BlockSize()), ones);
    EXPECT_EQ(RegisterOf(*cipher), ones);

    const Bytes given = Pattern(cipher->BlockSize(), 40);
    EXPECT_EQ(VectorOf(*RawKeyed(cls, Pattern(16), given.data())), given);
}

TEST_P(CipherKeys, ShortTextIsOnlyTheTailRule)
{
    // Shorter than a block: C = P xor the first bytes of E(V).
    const TCryptClass cls = GetParam().Class;
    TRef<TCipher> cipher = NewCipher(cls);
    cipher->InitKey("short");
    const size_t b = cipher->BlockSize();
    // V is taken from the cipher, but E(V) is computed on a twin keyed the same way, so the cipher
    // under test has not coded anything before Encrypted.
    Bytes k = VectorOf(*cipher);
    TRef<TCipher> twin = NewCipher(cls);
    twin->InitKey("short");
    twin->EncryptBlock(k.data());
    // One byte short of a block, for example 7 bytes for an 8-byte block.
    Bytes plain = Pattern(b - 1, 11), expected = plain;
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] ^= k[i];
    EXPECT_EQ(Encrypted(*cipher, plain), expected);
}

TEST_P(CipherKeys, VectorText)
{
    TRef<TCipher> cipher = RawKeyed(GetParam().Class, Pattern(16));
    const size_t b = cipher->BlockSize();
    const Bytes saved(cipher->SavedVector(), cipher->SavedVector() + b);
    // While the vector is still the one Init saved, VectorText is empty.
    EXPECT_EQ(cipher->VectorText(), "");

    cipher->RandomizeVector();
    // After RandomizeVector the text is the raw vector, one character per byte.
    const std::string text = cipher->VectorText();
    ASSERT_EQ(text.size(), b);
    EXPECT_EQ(Bytes(text.begin(), text.end()), VectorOf(*cipher));
    Bytes data = Pattern(40);
    cipher->ProcessBuffer(data.data(), 40, actEncode);
    EXPECT_EQ(RegisterOf(*cipher), VectorOf(*cipher)) << "the register follows at the next run";

    // Empty text restores the saved vector; text equal to the saved bytes gives the same vector.
    cipher->SetVectorText("");
    EXPECT_EQ(VectorOf(*cipher), saved);
    cipher->SetVectorText(std::string(saved.begin(), saved.end()));
    EXPECT_EQ(VectorOf(*cipher), saved);
    cipher->SetVectorText(text);
    EXPECT_EQ(cipher->VectorText(), text);

    cipher->SetVectorText("abc"); // repeated, the last copy cut
    // For an 8-byte block the vector becomes "abcabcab".
    for (size_t i = 0; i < b; ++i)
        EXPECT_EQ(cipher->InitialVector()[i], "abc"[i % 3]);
    std::string longer(b + 2, '\x01');
    cipher->SetVectorText(longer); // added byte-wise onto a zeroed block
    // With b + 2 bytes of 0x01, the last two bytes wrap onto positions 0 and 1, giving 2 there and
    // 1 at every other position.
    EXPECT_EQ(cipher->InitialVector()[0], 2);
    EXPECT_EQ(cipher->InitialVector()[1], 2);
    EXPECT_EQ(cipher->InitialVector()[2], 1);
}

TEST_P(CipherKeys, CodingWithoutKeyFails)
{
    TRef<TCipher> cipher = NewCipher(GetParam().Class);
    Bytes data = Pattern(32);
    try {
        // Without any keying, coding throws ECipher with this code and message and must leave the
        // data as it was.
        cipher->ProcessBuffer(data.data(), 32, actEncode);
        FAIL() << "no exception";
    } catch (const ECipher& e) {
        EXPECT_EQ(e.ErrorCode(), 0x30003u);
        EXPECT_NE(e.Message().find("is not initialized call Init() or InitKey() before."), std::string::npos);
    }
    EXPECT_EQ(data, Pattern(32));
    // The decrypt entry point refuses in the same way.
    EXPECT_THROW(cipher->DecryptBuffer(data.data(), data.data(), 32), ECipher);
}

TEST_P(CipherKeys, WipeActionRandomisesTheRegister)
{
    TRef<TCipher> cipher = RawKeyed(GetParam().Class, Pattern(16));
    Bytes a = Pattern(64), b = Pattern(64);
    // actWipe overwrites the buffer and leaves the register at a random value. Equal inputs
    // therefore give unequal outputs, and the register differs from the vector.
    cipher->ProcessBuffer(a.data(), 64, actWipe);
    const Bytes after = RegisterOf(*cipher);
    cipher->ProcessBuffer(b.data(), 64, actWipe);
    EXPECT_NE(after, VectorOf(*cipher));
    EXPECT_NE(a, b);
}

TEST_P(CipherKeys, ActionSetDecidesWhatIsCoded)
{
    TRef<TCipher> cipher = RawKeyed(GetParam().Class, Pattern(16));
    // Only decoding is allowed, so an encode request must leave the data untouched while decode
    // still changes it.
    cipher->SetActionSet(ActionBit(actDecode));
    Bytes data = Pattern(64);
    cipher->ProcessBuffer(data.data(), 64, actEncode);
    EXPECT_EQ(data, Pattern(64));
    cipher->ProcessBuffer(data.data(), 64, actDecode);
    EXPECT_NE(data, Pattern(64));
}

INSTANTIATE_TEST_SUITE_P(AllCiphers, CipherKeys, ::testing::ValuesIn(AllCiphers()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CipherChain, DecodingUndoesTheChainInReverse)
{
    // Blowfish keyed "outer" is created with the Twofish cipher as its inner cipher.
    TRef<TCipher> inner = NewCipher(TCipher_Twofish::StaticClass(), "inner");
    TRef<TCipher> outer = NewCipher(TCipher_Blowfish::StaticClass());
    outer->Create("outer", inner.get());
    Bytes data = Pattern(1000);
    outer->ProcessBuffer(data.data(), 1000, actEncode);
    Bytes expected = Pattern(1000);
    TRef<TCipher> a = NewCipher(TCipher_Blowfish::StaticClass(), "outer");
    TRef<TCipher> b = NewCipher(TCipher_Twofish::StaticClass(), "inner");
    a->ProcessBuffer(expected.data(), 1000, actEncode);
    b->ProcessBuffer(expected.data(), 1000, actEncode);
    // Encoding through the chain must equal Blowfish "outer" first and Twofish "inner" second.
    // Decoding the outer cipher must undo both, in reverse order.
    EXPECT_EQ(data, expected);
    outer->ProcessBuffer(data.data(), 1000, actDecode);
    EXPECT_EQ(data, Pattern(1000));
}

// Key rules beyond the standards.

TEST(CipherKeyRules, RijndaelRoundsFollowKeyLength)
{
    // The body runs once under each path that ForEachRijndaelPath selects.
    ForEachRijndaelPath([](bool) {
        // Each row gives a key length, the expected RoundCount, and the length the key acts as
        // when zero-padded. For example, 17 bytes give 12 rounds and code like the key padded to
        // 24, and an empty key codes like 16 zero bytes.
        for (auto [length, rounds, padded] : {std::tuple{0, 10, 16},
                                              {16, 10, 16},
                                              {17, 12, 24},
                                              {20, 12, 24},
                                              {24, 12, 24},
                                              {25, 14, 32},
                                              {32, 14, 32}}) {
            SCOPED_TRACE(length);
            const Bytes key = Pattern(length, 1);
            TRef<TCipher> cipher = RawKeyed(TCipher_Rijndael::StaticClass(), key);
            EXPECT_EQ(static_cast<TCipher_Rijndael&>(*cipher).RoundCount, rounds);
            Bytes zeroPadded = key;
            zeroPadded.resize(padded, 0);
            EXPECT_EQ(Encrypted(*cipher, Pattern(48)),
                      Encrypted(*RawKeyed(TCipher_Rijndael::StaticClass(), zeroPadded), Pattern(48)));
        }
    });
}

TEST(CipherKeyRules, TwofishPadsOddLengthsTo256Bits)
{
    // A 20-byte key must act as padded to 32 bytes, not 24.
    const Bytes key = Pattern(20, 1);
    Bytes to32 = key, to24 = key;
    to32.resize(32, 0);
    to24.resize(24, 0);
    const TCryptClass cls = TCipher_Twofish::StaticClass();
    EXPECT_EQ(Encrypted(*RawKeyed(cls, key), Pattern(48)), Encrypted(*RawKeyed(cls, to32), Pattern(48)));
    EXPECT_NE(Encrypted(*RawKeyed(cls, key), Pattern(48)), Encrypted(*RawKeyed(cls, to24), Pattern(48)));
    Bytes sixteen = Pattern(16, 1), sixteenTo32 = sixteen;
    sixteenTo32.resize(32, 0);
    // A 16-byte key keeps its own schedule and must differ from its 32-byte zero padding.
    EXPECT_NE(Encrypted(*RawKeyed(cls, sixteen), Pattern(48)), Encrypted(*RawKeyed(cls, sixteenTo32), Pattern(48)))
        << "exactly 16 bytes use the 128-bit schedule";
}

TEST(CipherKeyRules, ZeroPaddedKeys)
{
    for (TCryptClass cls :
         {TCipher_IDEA::StaticClass(), TCipher_Square::StaticClass(), TCipher_Cast256::StaticClass()}) {
        const Bytes key = Pattern(5, 3);
        Bytes padded = key;
        // A 5-byte key must equal the same bytes zero-padded to the class's full KeySize.
        padded.resize(QuerySizes(cls).KeySize, 0);
        EXPECT_EQ(Encrypted(*RawKeyed(cls, key), Pattern(48)), Encrypted(*RawKeyed(cls, padded), Pattern(48)))
            << cls->Name;
    }
}

TEST(CipherKeyRules, Rc6RoundCount)
{
    TRef<TCipher_RC6> cipher = MakeCrypt<TCipher_RC6>();
    cipher->Create({}, nullptr);
    const Bytes key = Pattern(16);
    cipher->Init(key.data(), 16, nullptr);
    // Without a set count, Init gives 20 rounds.
    EXPECT_EQ(cipher->RoundCount, 20);
    const Bytes twenty = Encrypted(*cipher, Pattern(32));
    // A count set before Init is kept when it is accepted.
    cipher->RoundCount = 16;
    cipher->Init(key.data(), 16, nullptr);
    EXPECT_EQ(cipher->RoundCount, 16);
    EXPECT_NE(Encrypted(*cipher, Pattern(32)), twenty);
    // 25 is not accepted: Init falls back to 20, and the output equals the default run.
    cipher->RoundCount = 25;
    cipher->Init(key.data(), 16, nullptr);
    EXPECT_EQ(cipher->RoundCount, 20);
    EXPECT_EQ(Encrypted(*cipher, Pattern(32)), twenty);
}

TEST(CipherKeyRules, Rc4EmptyKeyIsOneZeroByte)
{
    const TCryptClass cls = TCipher_RC4::StaticClass();
    // An empty RC4 key must code like a single zero byte.
    EXPECT_EQ(Encrypted(*RawKeyed(cls, Bytes{}), Pattern(64)), Encrypted(*RawKeyed(cls, Bytes{0}), Pattern(64)));
}

TEST(CipherKeyRules, StreamCiphersRestartEveryRun)
{
    // Two files coded one after the other start from the same keystream.
    for (TCryptClass cls : {TCipher_RC4::StaticClass(), TCipher_Sapphire::StaticClass(), TCipher_SCOP::StaticClass()}) {
        TRef<TCipher> cipher = NewCipher(cls, "password");
        Bytes first = Pattern(700), second = Pattern(700);
        cipher->ProcessBuffer(first.data(), 700, actEncode);
        cipher->ProcessBuffer(second.data(), 700, actEncode);
        // Two runs on one cipher give identical output, so each run starts from the same
        // keystream.
        EXPECT_EQ(first, second) << cls->Name;
        EXPECT_NE(first, Pattern(700));
    }
}

TEST(CipherKeyRules, SapphireEmptyKeyGivesFixedState)
{
    const Bytes zero(32, 0);
    // An empty key with a zero vector.
    TRef<TCipher> cipher = RawKeyed(TCipher_Sapphire::StaticClass(), Bytes{}, zero.data());
    const uint8_t* state = cipher->KeySchedule();
    // The state checked is five fixed bytes followed by a 256-byte table running from 255 down to
    // 0.
    EXPECT_EQ(Bytes(state, state + 5), (Bytes{1, 3, 5, 7, 11}));
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(state[5 + k], 255 - k);
}

} // namespace
} // namespace morvel

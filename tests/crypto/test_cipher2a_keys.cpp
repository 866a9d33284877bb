// Key lengths, round counts and block layouts of the DES family, DESX, 3-Way,
// CAST-128, Diamond II, FROG, GOST and MISTY1.

#include <gtest/gtest.h>

#include <algorithm>

#include "crypto/registry.h"
#include "tests/crypto/test_cipher2a_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

// Runs each test below once for every class in SecondGroupCiphers, with the test names taken from
// each case's Name.
class Cipher2aKeys : public ::testing::TestWithParam<CipherCase> {};

TEST_P(Cipher2aKeys, EveryKeyLengthRoundTrips)
{
    // Short keys reach the ciphers through 4-byte checksum digests; an empty
    // key must neither fail nor read outside the key.
    const TCryptClass cls = GetParam().Class;
    const TCipherSizes sizes = QuerySizes(cls);
    const Bytes plain = Pattern(3 * sizes.BlockSize + 5, 9);
    Bytes previous;
    // Lengths run from 0 through KeySize inclusive; Previous starts empty, so the first pass
    // compares against an empty buffer.
    for (int32_t length = 0; length <= sizes.KeySize; ++length) {
        SCOPED_TRACE(length);
        // Bytes from 0x41 on: a new byte is never only a DES parity bit.
        TRef<TCipher> cipher = RawKeyed(cls, Pattern(length, 0x41));
        const Bytes coded = Encrypted(*cipher, plain);
        EXPECT_NE(coded, plain);
        EXPECT_NE(coded, previous) << "a longer key changes the output";
        EXPECT_EQ(Decrypted(*cipher, coded), plain);
        // Besides the buffer path, a single block has to come back unchanged through EncryptBlock
        // and DecryptBlock.
        Bytes block = Pattern(sizes.BlockSize, 3);
        cipher->EncryptBlock(block.data());
        cipher->DecryptBlock(block.data());
        EXPECT_EQ(block, Pattern(sizes.BlockSize, 3));
        previous = coded;
    }
}

TEST_P(Cipher2aKeys, PasswordKeysRoundTrip)
{
    TRef<TCipher> cipher = NewCipher(GetParam().Class, "password");
    const Bytes plain = Pattern(20000, 4); // several chunks, with a tail
    Bytes data = plain;
    cipher->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actEncode);
    EXPECT_NE(data, plain);
    cipher->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actDecode);
    EXPECT_EQ(data, plain);
}

INSTANTIATE_TEST_SUITE_P(SecondGroup, Cipher2aKeys, ::testing::ValuesIn(SecondGroupCiphers()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Cipher2aKeyRules, FixedBufferCiphersZeroPadTheKey)
{
    // For these ciphers, a key of length 0, 1, 5 or 8 must code exactly like the same key padded
    // to the full KeySize.
    for (const char* name : {"1DES", "2DES", "2DDES", "3DES", "3DDES", "3TDES", "DESX", "3Way", "Gost", "Misty"}) {
        const TCryptClass cls = ClassByName(SecondGroupCiphers(), name);
        for (size_t length : {0, 1, 5, 8}) {
            const Bytes key = Pattern(length, 7);
            EXPECT_EQ(CodeBlocks(*RawKeyed(cls, key), Pattern(48), true),
                      CodeBlocks(*RawKeyed(cls, Padded(key, QuerySizes(cls).KeySize)), Pattern(48), true))
                << name << " " << length;
        }
    }
}

TEST(Cipher2aKeyRules, TripleDesWithEqualKeysIsSingleDes)
{
    const Bytes key = Pattern(8, 2);
    // With every 8-byte part equal, the double and triple forms must give the single-DES output.
    const Bytes single = CodeBlocks(*RawKeyed(TCipher_1DES::StaticClass(), key), Pattern(64), true);
    Bytes twice = key, thrice = key;
    twice.insert(twice.end(), key.begin(), key.end());
    // Thrice is Key followed by Twice, 24 bytes in all.
    thrice.insert(thrice.end(), twice.begin(), twice.end());
    EXPECT_EQ(CodeBlocks(*RawKeyed(TCipher_2DES::StaticClass(), twice), Pattern(64), true), single);
    EXPECT_EQ(CodeBlocks(*RawKeyed(TCipher_3DES::StaticClass(), thrice), Pattern(64), true), single);
}

TEST(Cipher2aKeyRules, VariableLengthCiphersUseTheLengthGiven)
{
    // Diamond II and FROG take the key length into the schedule: a trailing
    // zero byte, or an empty key against one zero byte, gives another key.
    for (const char* name : {"Diamond2", "Diamond2Lite", "FROG"}) {
        const TCryptClass cls = ClassByName(SecondGroupCiphers(), name);
        const Bytes key = Pattern(5, 7);
        EXPECT_NE(CodeBlocks(*RawKeyed(cls, key), Pattern(64), true),
                  CodeBlocks(*RawKeyed(cls, Padded(key, 6)), Pattern(64), true))
            << name;
        EXPECT_NE(CodeBlocks(*RawKeyed(cls, Bytes{}), Pattern(64), true),
                  CodeBlocks(*RawKeyed(cls, Bytes{0}), Pattern(64), true))
            << name;
    }
}

TEST(Cipher2aKeyRules, Cast128RoundsFollowTheKeyLengthGiven)
{
    const TCryptClass cls = TCipher_Cast128::StaticClass();
    // Keys of up to 10 bytes give 12 rounds and keys of 11 or more give 16, counted from the
    // length given, not from the padded buffer.
    for (auto [length, rounds] : {std::pair{0, 12}, {5, 12}, {10, 12}, {11, 16}, {16, 16}}) {
        TRef<TCipher> cipher = RawKeyed(cls, Pattern(length, 1));
        EXPECT_EQ(static_cast<TCipher_Cast128&>(*cipher).Rounds(), rounds) << length;
    }
    // The same zero-padded key, 12 rounds with 10 bytes given and 16 with 11.
    const Bytes ten = Pattern(10, 1);
    // Ten bytes padded to 11 moves from 12 to 16 rounds, so the output changes; 11 against 16 and
    // 5 against 10 stay in one round class and agree.
    EXPECT_NE(CodeBlocks(*RawKeyed(cls, ten), Pattern(32), true),
              CodeBlocks(*RawKeyed(cls, Padded(ten, 11)), Pattern(32), true));
    EXPECT_EQ(CodeBlocks(*RawKeyed(cls, Padded(ten, 11)), Pattern(32), true),
              CodeBlocks(*RawKeyed(cls, Padded(ten, 16)), Pattern(32), true));
    EXPECT_EQ(CodeBlocks(*RawKeyed(cls, Pattern(5, 1)), Pattern(32), true),
              CodeBlocks(*RawKeyed(cls, Padded(Pattern(5, 1), 10)), Pattern(32), true));
}

// Which 8-byte parts of the ciphertext change when one part of the plain
// text changes.
std::vector<bool> ChangedParts(TCryptClass cls, int part)
{
    TRef<TCipher> cipher = RawKeyed(cls, Pattern(24, 1));
    const size_t block = cipher->BlockSize();
    // One bit, 0x10 in byte 3 of the chosen 8-byte part, is flipped; each part of the two
    // ciphertexts is then compared on its own.
    Bytes a = Pattern(block), b = a;
    b[8 * part + 3] ^= 0x10;
    a = CodeBlocks(*cipher, a, true);
    b = CodeBlocks(*cipher, b, true);
    std::vector<bool> changed;
    for (size_t p = 0; p < block / 8; ++p)
        changed.push_back(!std::equal(a.begin() + 8 * p, a.begin() + 8 * p + 8, b.begin() + 8 * p));
    return changed;
}

TEST(Cipher2aWideDes, PartsOneAndTwoAreMixedPartThreeNever)
{
    using V = std::vector<bool>;
    // In the 16- and 24-byte DES forms the first two parts mix with each other, while the third
    // part of 3TDES neither affects nor is affected by them.
    EXPECT_EQ(ChangedParts(TCipher_2DDES::StaticClass(), 0), (V{true, true}));
    EXPECT_EQ(ChangedParts(TCipher_2DDES::StaticClass(), 1), (V{true, true}));
    EXPECT_EQ(ChangedParts(TCipher_3DDES::StaticClass(), 1), (V{true, true}));
    EXPECT_EQ(ChangedParts(TCipher_3TDES::StaticClass(), 0), (V{true, true, false}));
    EXPECT_EQ(ChangedParts(TCipher_3TDES::StaticClass(), 1), (V{true, true, false}));
    EXPECT_EQ(ChangedParts(TCipher_3TDES::StaticClass(), 2), (V{false, false, true}));
}

TEST(Cipher2aWideDes, ThirdPartIsTripleDes)
{
    const Bytes key = Pattern(24, 1);
    const Bytes plain = Pattern(24, 50);
    // The last 8 bytes from 3TDES must equal the third 8-byte block that 3DES gives with the same
    // key and plain text.
    const Bytes wide = CodeBlocks(*RawKeyed(TCipher_3TDES::StaticClass(), key), plain, true);
    const Bytes single = CodeBlocks(*RawKeyed(TCipher_3DES::StaticClass(), key), plain, true);
    EXPECT_TRUE(std::equal(wide.begin() + 16, wide.end(), single.begin() + 16));
}

TEST(Cipher2aDiamond, SetRoundsKeepsItsRangeElseTen)
{
    TRef<TCipher_Diamond2> full = MakeCrypt<TCipher_Diamond2>();
    TRef<TCipher_Diamond2> lite = MakeCrypt<TCipher_Diamond2Lite>();
    // Diamond II keeps counts from 5 to 15 and Lite keeps 4 to 30; anything else, negatives
    // included, falls back to 10, e.g. 16 gives 10 and 16.
    for (auto [n, fullRounds, liteRounds] :
         {std::tuple{0, 10, 10}, {3, 10, 10}, {4, 10, 4}, {5, 5, 5}, {15, 15, 15}, {16, 10, 16}, {30, 10, 30},
          {31, 10, 10}, {-5, 10, 10}}) {
        full->SetRounds(n);
        lite->SetRounds(n);
        EXPECT_EQ(full->Rounds(), fullRounds) << n;
        EXPECT_EQ(lite->Rounds(), liteRounds) << n;
    }
}

TEST(Cipher2aDiamond, InitKeepsTheChosenRounds)
{
    const Bytes key = Pattern(16, 1);
    TRef<TCipher> standard = RawKeyed(TCipher_Diamond2::StaticClass(), key);
    EXPECT_EQ(static_cast<TCipher_Diamond2&>(*standard).Rounds(), 10);

    TRef<TCipher_Diamond2> seven = MakeCrypt<TCipher_Diamond2>();
    seven->Create({}, nullptr);
    // A count set after Create and before Init is used by Init, so seven rounds code differently
    // from the standard ten.
    seven->SetRounds(7);
    seven->Init(key.data(), 16, nullptr);
    EXPECT_EQ(seven->Rounds(), 7);
    const Bytes coded = Encrypted(*seven, Pattern(100));
    EXPECT_NE(coded, Encrypted(*standard, Pattern(100)));
    EXPECT_EQ(Decrypted(*seven, coded), Pattern(100));

    // A round count set after Init waits for the next Init; the tables in
    // use stay consistent.
    seven->SetRounds(15);
    EXPECT_EQ(Encrypted(*seven, Pattern(100)), coded);
    EXPECT_EQ(Decrypted(*seven, coded), Pattern(100));
}

TEST(Cipher2aDiamond, WipedCipherLeavesBlocksAlone)
{
    TRef<TCipher> cipher = RawKeyed(TCipher_Diamond2::StaticClass(), Pattern(16));
    // Even after WipeKeyState, encrypting and then decrypting a block must give the block back.
    cipher->WipeKeyState();
    Bytes block = Pattern(16);
    cipher->EncryptBlock(block.data());
    cipher->DecryptBlock(block.data());
    EXPECT_EQ(block, Pattern(16));
}

TEST(Cipher2aRegistry, DisplayNamesAndDescriptions)
{
    // Each class must be registered under its display name, with an empty description except
    // Misty's, and be found again by that name among TCipher classes.
    for (auto [cls, name, description] :
         {std::tuple{TCipher_3Way::StaticClass(), "3Way", ""},
          {TCipher_Cast128::StaticClass(), "Cast 128", ""},
          {TCipher_1DES::StaticClass(), "DES Single 8byte", ""},
          {TCipher_2DES::StaticClass(), "DES Double 8byte", ""},
          {TCipher_2DDES::StaticClass(), "DES Double 16byte", ""},
          {TCipher_3DES::StaticClass(), "DES Triple 8byte", ""},
          {TCipher_3DDES::StaticClass(), "DES Triple 16byte", ""},
          {TCipher_3TDES::StaticClass(), "DES Triple 24byte", ""},
          {TCipher_DESX::StaticClass(), "DESX", ""},
          {TCipher_Diamond2::StaticClass(), "Diamond II", ""},
          {TCipher_Diamond2Lite::StaticClass(), "Diamond II Lite", ""},
          {TCipher_FROG::StaticClass(), "FROG", ""},
          {TCipher_Gost::StaticClass(), "Gost", ""},
          {TCipher_Misty::StaticClass(), "Misty 1", "free for non-commercial"}}) {
        std::string n, d;
        // A nonzero result means the class is registered, and it fills N and D.
        EXPECT_NE(GetRegisteredEntry(cls, n, d), 0u) << cls->Name;
        EXPECT_EQ(n, name);
        EXPECT_EQ(d, description);
        EXPECT_EQ(FindRegisteredClass(name, TCipher::StaticClass()), cls);
    }
}

} // namespace
} // namespace morvel

// Key handling of the second group of block ciphers: every key length
// round-trips and gives its own ciphertext, longer keys are cut, short keys
// are padded as each cipher says, round counts follow their rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/crypto/cipher_second_group.h"

namespace morvel {
namespace {

using namespace ciphertest;

// Even bytes from 2 on: no zero byte, so no two lengths are the same key
// after zero padding, and a new byte never differs only in a DES parity bit.
Bytes DistinctKey(size_t length)
{
    Bytes key(length);
    for (size_t i = 0; i < length; ++i)
        key[i] = static_cast<uint8_t>(2 * (i % 127 + 1));
    return key;
}

class SecondGroupKeys : public ::testing::TestWithParam<CipherCase> {};

TEST_P(SecondGroupKeys, EveryKeyLengthRoundTrips)
{
    // Short keys reach the ciphers through 4-byte checksum digests; an empty
    // key must neither fail nor read outside the key.
    const TCryptClass cls = GetParam().Class;
    const TCipherSizes sizes = QuerySizes(cls);
    // Not a whole number of blocks, so the tail rule runs too.
    const Bytes plain = Pattern(3 * sizes.BlockSize + 5, 9);
    Bytes previous;
    for (int32_t length = 0; length <= sizes.KeySize; ++length) {
        SCOPED_TRACE(length);
        const Bytes key = DistinctKey(length);
        TRef<TCipher> cipher = RawKeyed(cls, key);
        const Bytes coded = Encrypted(*cipher, plain);
        EXPECT_NE(coded, plain);
        EXPECT_NE(coded, previous) << "each length gives its own ciphertext";
        EXPECT_EQ(Decrypted(*cipher, coded), plain);
        EXPECT_EQ(Decrypted(*RawKeyed(cls, key), coded), plain) << "a fresh object decodes it";
        Bytes block = Pattern(sizes.BlockSize, 3);
        cipher->EncryptBlock(block.data());
        cipher->DecryptBlock(block.data());
        EXPECT_EQ(block, Pattern(sizes.BlockSize, 3));
        previous = coded;
    }
}

TEST_P(SecondGroupKeys, LongerKeysAreCut)
{
    const TCryptClass cls = GetParam().Class;
    const int32_t max = QuerySizes(cls).KeySize;
    const Bytes key = Pattern(max + 9, 5);
    EXPECT_EQ(Encrypted(*RawKeyed(cls, key), Pattern(40)),
              Encrypted(*RawKeyed(cls, Bytes(key.begin(), key.begin() + max)), Pattern(40)));
}

TEST_P(SecondGroupKeys, PasswordKeysRoundTrip)
{
    // The way files are coded: InitKey, cmCTS over several chunks and a tail.
    const TCryptClass cls = GetParam().Class;
    TRef<TCipher> cipher = NewCipher(cls, "password");
    const Bytes plain = Pattern(20000, 4);
    Bytes data = plain;
    cipher->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actEncode);
    EXPECT_NE(data, plain);
    Bytes copy = data;
    cipher->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actDecode);
    EXPECT_EQ(data, plain);
    NewCipher(cls, "password")->ProcessBuffer(copy.data(), static_cast<int64_t>(copy.size()), actDecode);
    EXPECT_EQ(copy, plain) << "another object decodes it";
}

INSTANTIATE_TEST_SUITE_P(SecondGroup, SecondGroupKeys, ::testing::ValuesIn(SecondGroupCiphers()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SecondGroupKeyRules, FixedBufferCiphersZeroPadTheKey)
{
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

TEST(SecondGroupKeyRules, TripleDesWithEqualKeysIsSingleDes)
{
    const Bytes key = Pattern(8, 2);
    const Bytes single = CodeBlocks(*RawKeyed(TCipher_1DES::StaticClass(), key), Pattern(64), true);
    Bytes twice = key, thrice = key;
    twice.insert(twice.end(), key.begin(), key.end());
    thrice.insert(thrice.end(), twice.begin(), twice.end());
    EXPECT_EQ(CodeBlocks(*RawKeyed(TCipher_2DES::StaticClass(), twice), Pattern(64), true), single);
    EXPECT_EQ(CodeBlocks(*RawKeyed(TCipher_3DES::StaticClass(), thrice), Pattern(64), true), single);
}

TEST(SecondGroupKeyRules, VariableLengthCiphersUseTheLengthGiven)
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

TEST(SecondGroupKeyRules, Cast128RoundsFollowTheKeyLengthGiven)
{
    const TCryptClass cls = TCipher_Cast128::StaticClass();
    for (auto [length, rounds] : {std::pair{0, 12}, {5, 12}, {10, 12}, {11, 16}, {16, 16}}) {
        TRef<TCipher> cipher = RawKeyed(cls, Pattern(length, 1));
        EXPECT_EQ(static_cast<TCipher_Cast128&>(*cipher).Rounds(), rounds) << length;
    }
    // The same zero-padded key, 12 rounds with 10 bytes given and 16 with 11.
    const Bytes ten = Pattern(10, 1);
    EXPECT_NE(CodeBlocks(*RawKeyed(cls, ten), Pattern(32), true),
              CodeBlocks(*RawKeyed(cls, Padded(ten, 11)), Pattern(32), true));
    EXPECT_EQ(CodeBlocks(*RawKeyed(cls, Padded(ten, 11)), Pattern(32), true),
              CodeBlocks(*RawKeyed(cls, Padded(ten, 16)), Pattern(32), true));
    EXPECT_EQ(CodeBlocks(*RawKeyed(cls, Pattern(5, 1)), Pattern(32), true),
              CodeBlocks(*RawKeyed(cls, Padded(Pattern(5, 1), 10)), Pattern(32), true));
}

TEST(SecondGroupKeyRules, FixedBufferCiphersZeroPad)
{
    for (TCryptClass cls : {TCipher_NewDES::StaticClass(), TCipher_Q128::StaticClass(), TCipher_Shark::StaticClass(),
                            TCipher_Skipjack::StaticClass(), TCipher_TEA::StaticClass(), TCipher_TEAN::StaticClass()}) {
        SCOPED_TRACE(cls->Name);
        const size_t max = QuerySizes(cls).KeySize;
        for (size_t length : {size_t{0}, size_t{3}, max - 1}) {
            const Bytes key = Pattern(length, 9);
            EXPECT_EQ(Encrypted(*RawKeyed(cls, key), Pattern(48)),
                      Encrypted(*RawKeyed(cls, Padded(key, max)), Pattern(48)));
        }
    }
}

TEST(SecondGroupKeyRules, Rc2UsesTheKeyLength)
{
    const TCryptClass cls = TCipher_RC2::StaticClass();
    EXPECT_NE(Encrypted(*RawKeyed(cls, Bytes{1, 2, 3}), Pattern(48)),
              Encrypted(*RawKeyed(cls, Bytes{1, 2, 3, 0}), Pattern(48)));
    // The expansion reads the byte before each new one: an empty key counts
    // as one zero byte instead of reading outside the key.
    EXPECT_EQ(Encrypted(*RawKeyed(cls, Bytes{}), Pattern(48)), Encrypted(*RawKeyed(cls, Bytes{0}), Pattern(48)));
}

TEST(SecondGroupKeyRules, Rc5PadsToWholeWords)
{
    const TCryptClass cls = TCipher_RC5::StaticClass();
    EXPECT_EQ(Encrypted(*RawKeyed(cls, Bytes{1, 2, 3, 4, 5}), Pattern(48)),
              Encrypted(*RawKeyed(cls, Bytes{1, 2, 3, 4, 5, 0, 0, 0}), Pattern(48)));
    EXPECT_NE(Encrypted(*RawKeyed(cls, Bytes{1, 2, 3, 4, 5}), Pattern(48)),
              Encrypted(*RawKeyed(cls, Bytes{1, 2, 3, 4, 5, 0, 0, 0, 0}), Pattern(48)));
    // No key words: one zero word.
    EXPECT_EQ(Encrypted(*RawKeyed(cls, Bytes{}), Pattern(48)), Encrypted(*RawKeyed(cls, Bytes(4, 0)), Pattern(48)));
}

TEST(SecondGroupKeyRules, Rc5RoundCount)
{
    const Bytes key = Pattern(16);
    TRef<TCipher_RC5> cipher = MakeCrypt<TCipher_RC5>();
    cipher->Create({}, nullptr);
    cipher->Init(key.data(), 16, nullptr);
    EXPECT_EQ(cipher->RoundCount, 12);
    const Bytes twelve = Encrypted(*cipher, Pattern(32));
    for (auto [stored, used] : {std::pair{8, 8}, {16, 16}, {7, 12}, {17, 12}, {-1, 12}}) {
        cipher->RoundCount = stored;
        cipher->Init(key.data(), 16, nullptr);
        EXPECT_EQ(cipher->RoundCount, used);
        EXPECT_EQ(Encrypted(*cipher, Pattern(32)) == twelve, used == 12) << stored;
        EXPECT_EQ(Decrypted(*cipher, Encrypted(*cipher, Pattern(32))), Pattern(32));
    }
}

TEST(SecondGroupKeyRules, TeaRoundsClampTo16Through32)
{
    const Bytes key = Pattern(16);
    for (TCryptClass cls : {TCipher_TEA::StaticClass(), TCipher_TEAN::StaticClass()}) {
        SCOPED_TRACE(cls->Name);
        TRef<TCipher> byDefault = RawKeyed(cls, key);
        EXPECT_EQ(dynamic_cast<TCipher_TEA&>(*byDefault).Rounds(), 16);
        for (auto [asked, used] : {std::pair{1, 16}, {15, 16}, {20, 20}, {32, 32}, {33, 32}}) {
            TRef<TCipher> cipher = KeyedWithRounds(cls, key, asked);
            EXPECT_EQ(dynamic_cast<TCipher_TEA&>(*cipher).Rounds(), used);
            EXPECT_EQ(Encrypted(*cipher, Pattern(32)) == Encrypted(*byDefault, Pattern(32)), used == 16) << asked;
            EXPECT_EQ(Decrypted(*cipher, Encrypted(*cipher, Pattern(32))), Pattern(32));
        }
    }
}

TEST(SecondGroupKeyRules, SaferVariantByKeyLength)
{
    // The base class resolves SK by length: above 8 bytes 128 bits, above 5
    // 64 bits, else 40; the fixed variants zero-pad what they read.
    struct Case {
        size_t Length;
        TCryptClass Same;
        size_t PadTo;
        uint8_t Variant;
        int Rounds;
    };
    for (const Case& c : {Case{0, TCipher_SAFER_SK40::StaticClass(), 5, kSaferSK40, 5},
                          Case{5, TCipher_SAFER_SK40::StaticClass(), 5, kSaferSK40, 5},
                          Case{6, TCipher_SAFER_SK64::StaticClass(), 8, kSaferSK64, 6},
                          Case{8, TCipher_SAFER_SK64::StaticClass(), 8, kSaferSK64, 6},
                          Case{9, TCipher_SAFER_SK128::StaticClass(), 16, kSaferSK128, 10},
                          Case{16, TCipher_SAFER_SK128::StaticClass(), 16, kSaferSK128, 10}}) {
        SCOPED_TRACE(c.Length);
        const Bytes key = Pattern(c.Length, 4);
        TRef<TCipher> base = RawKeyed(TCipher_SAFER::StaticClass(), key);
        EXPECT_EQ(dynamic_cast<TCipher_SAFER&>(*base).SaferVariant(), c.Variant);
        EXPECT_EQ(dynamic_cast<TCipher_SAFER&>(*base).Rounds(), c.Rounds);
        EXPECT_EQ(Encrypted(*base, Pattern(48)), Encrypted(*RawKeyed(c.Same, key), Pattern(48)));
        EXPECT_EQ(Encrypted(*base, Pattern(48)), Encrypted(*RawKeyed(c.Same, Padded(key, c.PadTo)), Pattern(48)));
    }
}

TEST(SecondGroupKeyRules, SaferHalvesAndVariants)
{
    // 64-bit variants use one key half twice; K and SK differ; 128-bit keys
    // whose halves are equal differ from the 64-bit cipher only by rounds.
    const Bytes half = Pattern(8, 2);
    Bytes doubled = half;
    doubled.insert(doubled.end(), half.begin(), half.end());
    EXPECT_EQ(Encrypted(*KeyedWithRounds(TCipher_SAFER_K64::StaticClass(), half, 10), Pattern(48)),
              Encrypted(*RawKeyed(TCipher_SAFER_K128::StaticClass(), doubled), Pattern(48)));
    EXPECT_EQ(Encrypted(*KeyedWithRounds(TCipher_SAFER_SK64::StaticClass(), half, 10), Pattern(48)),
              Encrypted(*RawKeyed(TCipher_SAFER_SK128::StaticClass(), doubled), Pattern(48)));
    // A 128-bit key of 8 bytes or fewer fills both halves with its first 8.
    for (size_t length : {0, 1, 4, 8}) {
        const Bytes key = Pattern(length, 2);
        EXPECT_EQ(Encrypted(*KeyedWithRounds(TCipher_SAFER_K64::StaticClass(), key, 10), Pattern(48)),
                  Encrypted(*RawKeyed(TCipher_SAFER_K128::StaticClass(), key), Pattern(48)))
            << length;
        EXPECT_EQ(Encrypted(*KeyedWithRounds(TCipher_SAFER_SK64::StaticClass(), key, 10), Pattern(48)),
                  Encrypted(*RawKeyed(TCipher_SAFER_SK128::StaticClass(), key), Pattern(48)))
            << length;
    }
    EXPECT_NE(Encrypted(*RawKeyed(TCipher_SAFER_K64::StaticClass(), half), Pattern(48)),
              Encrypted(*RawKeyed(TCipher_SAFER_SK64::StaticClass(), half), Pattern(48)));
    EXPECT_NE(Encrypted(*RawKeyed(TCipher_SAFER_K40::StaticClass(), Pattern(5)), Pattern(48)),
              Encrypted(*RawKeyed(TCipher_SAFER_SK40::StaticClass(), Pattern(5)), Pattern(48)));
}

TEST(SecondGroupKeyRules, SaferRounds)
{
    const Bytes key = Pattern(16);
    struct Case {
        TCryptClass Class;
        int Default;
    };
    for (const Case& c : {Case{TCipher_SAFER_K40::StaticClass(), 5}, Case{TCipher_SAFER_SK40::StaticClass(), 5},
                          Case{TCipher_SAFER_K64::StaticClass(), 6}, Case{TCipher_SAFER_SK64::StaticClass(), 6},
                          Case{TCipher_SAFER_K128::StaticClass(), 10}, Case{TCipher_SAFER_SK128::StaticClass(), 10}}) {
        SCOPED_TRACE(c.Class->Name);
        EXPECT_EQ(dynamic_cast<TCipher_SAFER&>(*RawKeyed(c.Class, key)).Rounds(), c.Default);
        for (int asked : {4, 13}) {
            TRef<TCipher> cipher = KeyedWithRounds(c.Class, key, asked);
            EXPECT_EQ(dynamic_cast<TCipher_SAFER&>(*cipher).Rounds(), asked);
            EXPECT_EQ(Decrypted(*cipher, Encrypted(*cipher, Pattern(32))), Pattern(32));
        }
        // Out of range, once the variant is known: its default.
        TRef<TCipher> cipher = KeyedWithRounds(c.Class, key, 4);
        auto& safer = dynamic_cast<TCipher_SAFER&>(*cipher);
        for (int asked : {3, 14, 0}) {
            safer.SetRounds(asked);
            EXPECT_EQ(safer.Rounds(), c.Default) << asked;
        }
    }
    // Out of range before the first Init (variant unresolved): 8, which Init
    // then keeps.
    TRef<TCipher> fresh = KeyedWithRounds(TCipher_SAFER_K40::StaticClass(), Pattern(5), 14);
    EXPECT_EQ(dynamic_cast<TCipher_SAFER&>(*fresh).Rounds(), 8);
}

TEST(SecondGroupKeyRules, SharkRoundKeysWithBytesZeroAndOne)
{
    // The inverse diffusion multiplies in GF(2^8), where 0 and 1 are the
    // special factors; find keys whose transformed round keys hold both.
    auto hasByte = [](uint64_t v, uint8_t b) {
        for (int i = 0; i < 8; ++i)
            if (uint8_t(v >> (8 * i)) == b)
                return true;
        return false;
    };
    int found = 0;
    for (int seed = 0; seed < 4000 && found < 5; ++seed) {
        const Bytes key = Pattern(16, static_cast<uint8_t>(seed));
        Bytes varied = key;
        varied[seed % 16] ^= static_cast<uint8_t>(seed >> 4);
        TRef<TCipher> cipher = RawKeyed(TCipher_Shark::StaticClass(), varied);
        shark::RoundKeys keys;
        std::memcpy(&keys, cipher->KeySchedule(), sizeof keys);
        bool zero = false, one = false;
        for (int i = 1; i <= shark::kRounds; ++i) {
            zero = zero || hasByte(keys.Dec[i], 0) || hasByte(keys.Enc[i], 0);
            one = one || hasByte(keys.Dec[i], 1) || hasByte(keys.Enc[i], 1);
        }
        if (!zero || !one)
            continue;
        ++found;
        const Bytes plain = Pattern(64, static_cast<uint8_t>(seed));
        EXPECT_EQ(CodeBlocks(*cipher, CodeBlocks(*cipher, plain, true), false), plain) << seed;
        for (int i = 1; i < shark::kRounds; ++i)
            EXPECT_EQ(keys.Dec[i], shark::InverseDiffusion(keys.Enc[shark::kRounds - i]));
    }
    EXPECT_EQ(found, 5);
    // The units: the inverse diffusion of 1 at one position is that column.
    EXPECT_EQ(shark::InverseDiffusion(0), 0u);
    EXPECT_EQ(shark::InverseDiffusion(0x0100000000000000), 0xE75302A2FC24A156u);
    EXPECT_EQ(shark::InverseDiffusion(0x0000000000000001), 0x416852A2710EA571u);
}

} // namespace
} // namespace morvel

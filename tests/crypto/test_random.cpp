// Random generators: sizes, seeding, drawing, coding and the state text.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "chain_test_util.h"
#include "crypto/bit_ops.h"
#include "crypto/chain_stream.h"
#include "crypto/exceptions.h"
#include "crypto/random.h"
#include "crypto/registry.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

using chaintest::KeyedChain;
using chaintest::ManagerSlotsGuard;

// The error code that a rejected random state carries, both for damaged text and for malformed
// state streams.
constexpr uint32_t kInvalidRandomData = kRandomArea | 1;

// count becomes a size_t, so it must not be negative. Each call to Fill adds count to the
// generator's DrawCount.
std::string Draw(TRandom& random, int64_t count)
{
    std::string bytes(static_cast<std::size_t>(count), '\0');
    random.Fill(bytes.data(), count);
    return bytes;
}

// With randomize false, two generators of the same size give the same bytes; with true, two fresh
// generators differ. chain, when given, is the protection that the saved state is coded with.
TRef<TRandom> Lfsr(int32_t bits, bool randomize = false, TProtection* chain = nullptr)
{
    return NewRandom<TRandom_LFSR>(bits, chain, randomize);
}

// A generator whose draws are one fixed 32-bit value, for RandomInt.
class TRandomTest_Fixed : public TRandom {
    MORVEL_CRYPT_CLASS(TRandomTest_Fixed, TRandom)

public:
    uint32_t Value = 0;
    // RandomInt must request exactly 4 bytes per draw. Value is stored little-endian, and AddDrawn
    // keeps DrawCount the same as a real generator would.
    void Fill(void* buffer, int64_t length) override
    {
        ASSERT_EQ(length, 4);
        StoreLE32(buffer, Value);
        AddDrawn(length);
    }
};

TEST(Random, LfsrSizes)
{
    struct Case {
        int32_t Asked;
        int32_t Taken;
    };
    // Sizes are taken from a set of allowed values. A request takes the largest allowed size not
    // above it (100→96, 33→32, 2031→1232). Requests below 32, including 0 and negatives, take 128,
    // and anything above 2032 takes 2032.
    const Case cases[] = {
        {100, 96}, {5000, 2032}, {0, 128},   {-7, 128},    {1, 128},     {31, 128},         {32, 32},
        {33, 32},  {128, 128},   {129, 128}, {2031, 1232}, {2032, 2032}, {INT32_MAX, 2032},
    };
    for (const Case& c : cases) {
        TRef<TRandom> random = Lfsr(c.Asked);
        auto* lfsr = static_cast<TRandom_LFSR*>(random.get());
        EXPECT_EQ(lfsr->RegisterBits(), c.Taken) << c.Asked;
        // LastIndex is the register's byte count minus one; for example, 96 bits gives 11.
        EXPECT_EQ(lfsr->LastIndex(), c.Taken / 8 - 1) << c.Asked;
        // Asking again with the same size through SetSize must land on the same size as
        // construction did.
        lfsr->SetSize(c.Asked);
        EXPECT_EQ(lfsr->RegisterBits(), c.Taken) << c.Asked;
    }
    // The plain generator ignores the requested 100 and reports a 32-bit register.
    EXPECT_EQ(NewRandom<TRandom>(100, nullptr, false)->RegisterBits(), 32);
}

TEST(Random, StepTableIsTheCarryLessProductWithTheReversedTap)
{
    // 225 is 0xE1 and its bit reversal is 0x87. Entry i is the carry-less product of i and 0x87: 1
    // gives 0x87, 2 gives 0x10E, 0x80 gives 0x87 shifted left by 7, and 3 gives the XOR of entries
    // 1 and 2.
    const auto table = MakeLfsrStepTable(225); // 1110 0001, reversed 1000 0111
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0x87);
    EXPECT_EQ(table[2], 0x10E);
    EXPECT_EQ(table[0x80], 0x87 << 7);
    EXPECT_EQ(table[3], 0x87 ^ 0x10E);
    // A carry-less product is linear over XOR, so table[a^b] must equal table[a]^table[b]. A
    // sparse grid of pairs is checked.
    for (unsigned a = 0; a < 256; a += 17)
        for (unsigned b = 0; b < 256; b += 13)
            EXPECT_EQ(table[a ^ b], table[a] ^ table[b]);
}

TEST(Random, SameSizeAndNoRandomisationGiveTheSameBytes)
{
    for (int32_t bits : {32, 128, 504, 2032}) {
        TRef<TRandom> a = Lfsr(bits);
        TRef<TRandom> b = Lfsr(bits);
        const std::string bytes = Draw(*a, 5000);
        EXPECT_EQ(bytes, Draw(*b, 5000)) << bits;
        // All-zero output would mean an empty register, which would make the generator useless.
        EXPECT_NE(bytes, std::string(5000, '\0')) << bits;
    }
    // A different register size gives different bytes, and randomised generators of the same size
    // differ from each other.
    EXPECT_NE(Draw(*Lfsr(32), 64), Draw(*Lfsr(128), 64));
    EXPECT_NE(Draw(*Lfsr(128, true), 64), Draw(*Lfsr(128, true), 64));
}

TEST(Random, LinearCongruentialBytes)
{
    TRef<TRandom> random = NewRandom<TRandom>(32, nullptr, false);
    uint32_t seed = kDefaultRandomSeed;
    std::string expected;
    for (int i = 0; i < 16; ++i) {
        // The plain generator is a linear congruential one. The seed is multiplied by 134775813
        // and 1 is added, with uint32_t wrap-around doing the mod 2^32, and the top byte of each
        // new seed is the output byte.
        seed = seed * 134775813u + 1u;
        expected += static_cast<char>(seed >> 24);
    }
    EXPECT_EQ(Draw(*random, 16), expected);
    // DrawCount counts bytes, not calls to Fill.
    EXPECT_EQ(random->DrawCount(), 16u);
}

TEST(Random, LfsrFillsFromTheLastByte)
{
    TRef<TRandom> whole = Lfsr(128);
    TRef<TRandom> single = Lfsr(128);
    std::string one;
    // Each new single byte is put in front of the earlier ones. Equality with one 40-byte fill
    // therefore shows that a fill writes its first generated byte at the end of the buffer and
    // works backwards.
    for (int i = 0; i < 40; ++i)
        one = Draw(*single, 1) + one;
    EXPECT_EQ(Draw(*whole, 40), one);
}

TEST(Random, FillOfNothingChangesNothing)
{
    TRef<TRandom> random = Lfsr(128);
    TRef<TRandom> twin = Lfsr(128);
    std::string buffer = "untouched";
    // Zero and negative lengths write nothing, count nothing and do not advance the state; the
    // comparison with the twin checks the last of these.
    random->Fill(buffer.data(), 0);
    random->Fill(buffer.data(), -5);
    EXPECT_EQ(buffer, "untouched");
    EXPECT_EQ(random->DrawCount(), 0u);
    EXPECT_EQ(Draw(*random, 32), Draw(*twin, 32));
}

TEST(Random, SeedsFromData)
{
    TRef<TRandom> a = NewRandom<TRandom>(32, nullptr, false);
    a->SetSeed("\x01\x02\x03\x04\x05", 5);
    // Bytes are added onto the base seed, byte k onto byte k mod 4.
    EXPECT_EQ(a->Seed(), kDefaultRandomSeed + 0x04030201u + 0x05u);
    a->SetSeed(nullptr, 0);
    // An empty seed gives back the default seed itself, not the earlier seed, so seeding starts
    // from the base each time.
    EXPECT_EQ(a->Seed(), kDefaultRandomSeed);

    TRef<TRandom> b = Lfsr(128);
    TRef<TRandom> c = Lfsr(128);
    b->SetSeed("key", 3);
    c->SetSeed("key", 3);
    EXPECT_EQ(Draw(*b, 64), Draw(*c, 64));
    // b is reseeded with "key" so that it starts over. One changed key byte must then give
    // different output.
    c->SetSeed("kez", 3);
    b->SetSeed("key", 3);
    EXPECT_NE(Draw(*b, 64), Draw(*c, 64));
}

TEST(Random, RandomIntStaysInItsRange)
{
    struct Case {
        uint32_t Raw;
        int32_t Range;
        int32_t Expected;
    };
    // For a non-zero range, the raw value is read as int32 r. A positive range gives |r| mod
    // (range+1): raw 7 with range 5 gives 7 mod 6 = 1. A negative range gives |r| mod (|range|+1)
    // with the sign of r: raw -7 with range -5 gives -1. For |INT32_MIN| mod 11: 2^31 mod 11 = 2,
    // because 2^10 mod 11 = 1.
    const Case cases[] = {
        {123, 0, 123}, // range 0: the raw value
        {0, 5, 0},     // raw 0 stays 0
        {7, 5, 1},
        {uint32_t(-7), 5, 1}, // positive range: |r| mod (range + 1)
        {uint32_t(-7), -5, -1},
        {7, -5, 1},                  // negative range: the sign of r
        {0x80000000u, 10, 2},        // |INT32_MIN| = 2^31 does not overflow
        {0x80000000u, INT32_MAX, 0}, // range + 1 = 2^31 does not overflow
        {0x7FFFFFFFu, INT32_MAX, INT32_MAX},
        {0x80000000u, INT32_MIN, INT32_MIN}, // -INT32_MIN does not overflow
        {0x7FFFFFFFu, INT32_MIN, INT32_MAX},
        {uint32_t(-1), INT32_MAX, 1},
    };
    for (const Case& c : cases) {
        TRef<TRandomTest_Fixed> random = MakeCrypt<TRandomTest_Fixed>();
        random->Value = c.Raw;
        EXPECT_EQ(random->RandomInt(c.Range), c.Expected) << c.Raw << " in " << c.Range;
        // Eight bytes are drawn only when both the range and the first raw value are non-zero;
        // otherwise a single 4-byte draw is made.
        EXPECT_EQ(random->DrawCount(), (c.Range != 0 && c.Raw != 0) ? 8u : 4u);
    }

    TRef<TRandom> random = Lfsr(128);
    for (int32_t range : {1, 6, 1000, INT32_MAX, -1, -6, INT32_MIN}) {
        // The bound is computed in int64_t because negating INT32_MIN overflows int32_t. Results
        // must lie in [0, range] or [range, -range].
        const int64_t bound = range < 0 ? -int64_t(range) : range;
        for (int i = 0; i < 500; ++i) {
            const int64_t value = random->RandomInt(range);
            EXPECT_LE(value, bound);
            EXPECT_GE(value, range < 0 ? -bound : 0);
        }
    }
}

TEST(Random, CodingRepeatsTheKeystream)
{
    TRef<TRandom> random = Lfsr(128);
    const std::string plain = "The same keystream for every run of the generator.";
    const std::string once = random->ProcessString(plain, actEncode, fmtCopy);
    EXPECT_NE(once, plain);
    // Each ProcessString call starts the keystream at the same point, so encoding twice gives the
    // same text and decoding the result gives back the plain text.
    EXPECT_EQ(random->ProcessString(plain, actEncode, fmtCopy), once);
    EXPECT_EQ(random->ProcessString(once, actDecode, fmtCopy), plain);
    // Drawing between runs does not move the keystream.
    Draw(*random, 100);
    EXPECT_EQ(random->ProcessString(plain, actEncode, fmtCopy), once);

    std::string calculated = plain;
    // actCalculate runs over the buffer but must leave its bytes unchanged.
    random->ProcessBuffer(calculated.data(), static_cast<int64_t>(calculated.size()), actCalculate);
    EXPECT_EQ(calculated, plain);

    // The key word changes the keystream, and its removal restores it.
    random->SetVectorText("word");
    EXPECT_EQ(random->VectorText(), "word");
    const std::string worded = random->ProcessString(plain, actEncode, fmtCopy);
    EXPECT_NE(worded, once);
    EXPECT_EQ(random->ProcessString(worded, actDecode, fmtCopy), plain);
    random->SetVectorText("");
    EXPECT_EQ(random->VectorText(), "");
    EXPECT_EQ(random->ProcessString(plain, actEncode, fmtCopy), once);
    random->SetVectorText("wo");
    // A two-character word is stored repeated out to four characters.
    EXPECT_EQ(random->VectorText(), "wowo");
    random->RandomizeVector();
    // After RandomizeVector, the vector text has four characters when KeyWord() is true and is
    // empty otherwise.
    EXPECT_EQ(random->VectorText().size(), random->KeyWord() ? 4u : 0u);

    // Wiping draws from a random seed.
    std::string a = plain, b = plain;
    random->ProcessBuffer(a.data(), static_cast<int64_t>(a.size()), actWipe);
    random->ProcessBuffer(b.data(), static_cast<int64_t>(b.size()), actWipe);
    // Two wipes of equal text differ, so each wipe does not reuse the coding keystream.
    EXPECT_NE(a, b);
}

TEST(Random, PasswordKeysTheGenerator)
{
    TRef<TRandom> a = NewProtection<TRandom_LFSR>("secret");
    TRef<TRandom> b = NewProtection<TRandom_LFSR>("secret");
    TRef<TRandom> c = NewProtection<TRandom_LFSR>("Secret");
    const std::string plain(100, 'p');
    // A generator keyed by password gets the default 128-bit register. The key is case-sensitive,
    // so "Secret" must give a different keystream.
    EXPECT_EQ(a->RegisterBits(), 128);
    EXPECT_EQ(a->ProcessString(plain, actEncode, fmtCopy), b->ProcessString(plain, actEncode, fmtCopy));
    EXPECT_NE(a->ProcessString(plain, actEncode, fmtCopy), c->ProcessString(plain, actEncode, fmtCopy));
}

// Each state test holds its own ManagerSlotsGuard for its whole run; some of these tests set
// passwords in DefaultPasswordManager.
class RandomStateText : public ::testing::Test {
protected:
    ManagerSlotsGuard guard;
};

class RandomState : public RandomStateText, public ::testing::WithParamInterface<int32_t> {};

TEST_P(RandomState, LoadedStateContinuesTheSequence)
{
    const int32_t format = GetParam();
    // The saved generators are an LFSR of 2032 bits, an LFSR asked for 40 (32 by the size rule)
    // and the plain generator. 77 bytes are drawn first so that the state is not the initial one.
    for (TRef<TRandom> saved : {Lfsr(2032, true), Lfsr(40, true), NewRandom<TRandom>(32, nullptr, true)}) {
        Draw(*saved, 77);
        const std::string text = saved->SaveState(format);
        // The restored generator is of the matching class but starts at 128 bits. Loading must
        // give it the saved register size and draw count as well as the register.
        TRef<TRandom> restored =
            saved->ClassType() == TRandom::StaticClass() ? NewRandom<TRandom>(32, nullptr, true) : Lfsr(128, true);
        restored->LoadState(text, format);
        EXPECT_EQ(restored->RegisterBits(), saved->RegisterBits());
        EXPECT_EQ(restored->DrawCount(), saved->DrawCount());
        EXPECT_EQ(Draw(*restored, 300), Draw(*saved, 300)) << saved->ClassName();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RandomState, ::testing::Values(fmtCopy, fmtMIME64, fmtHEX));

TEST_F(RandomStateText, StateThroughAStream)
{
    TRef<TRandom> saved = Lfsr(336, true);
    TMemoryStream stream;
    saved->SaveStateToStream(stream);
    // The stream form is a 4-byte little-endian length followed by exactly that many bytes of
    // state.
    EXPECT_EQ(int64_t(LoadLE32(stream.Memory())), stream.Size() - 4);
    stream.SetPosition(0);
    TRef<TRandom> restored = Lfsr(128, true);
    restored->LoadStateFromStream(stream);
    EXPECT_EQ(Draw(*restored, 100), Draw(*saved, 100));
}

TEST_F(RandomStateText, ChainedStateIsCodedAndComesBackWithItsChain)
{
    TRef<TProtection> chain = KeyedChain("secret");
    TRef<TRandom> saved = Lfsr(128, true, chain.get());
    const std::string text = saved->SaveState(fmtCopy);
    EXPECT_EQ(LoadLE16(text.data() + text.size() - 2), 513);
    // Saving codes the state through the chain but leaves the chain's own IV empty.
    EXPECT_EQ(GetIV(chain.get()), "") << "the chain keeps its own vectors";
    // next is what the saved generator gives right after saving, and both restored generators
    // below must produce it.
    const std::string next = Draw(*saved, 64);

    // Into a generator with a matching chain: no password needed.
    TRef<TRandom> sameChain = Lfsr(128, true, KeyedChain("secret").get());
    sameChain->LoadState(text, fmtCopy);
    EXPECT_EQ(Draw(*sameChain, 64), next);

    // Into a bare generator: the chain is built under the manager's password.
    TRef<TRandom> bare = Lfsr(128, true);
    // With no chain of its own, the generator builds one from the password in the key slot. That
    // chain must have the same classes as the original one.
    DefaultPasswordManager()->SetPassword(kPasswordKeyIndex, "secret");
    bare->LoadState(text, fmtCopy);
    ASSERT_NE(bare->ChainedProtection(), nullptr);
    EXPECT_EQ(chaintest::ChainClasses(bare->ChainedProtection()), chaintest::ChainClasses(chain.get()));
    EXPECT_EQ(Draw(*bare, 64), next);
    EXPECT_EQ(DefaultPasswordManager()->GetPassword(kPasswordNameIndex), "") << "the name is not left behind";

    TRef<TRandom> wrong = Lfsr(128, true);
    // A wrong password must throw EProtection with this text and leave no chain attached to the
    // generator.
    DefaultPasswordManager()->SetPassword(kPasswordKeyIndex, "guess");
    try {
        wrong->LoadState(text, fmtCopy);
        FAIL();
    } catch (const EProtection& e) {
        EXPECT_STREQ(e.what(), "Can't load Linear Feedback Shift Register Random Generator, Password are invalid.");
    }
    EXPECT_EQ(wrong->ChainedProtection(), nullptr);
}

TEST_F(RandomStateText, DamagedStateIsRefusedAndChangesNothing)
{
    TRef<TRandom> saved = Lfsr(128, true);
    const std::string text = saved->SaveState(fmtCopy);
    // 00 FF (no chain), salt, state, check, flags
    ASSERT_EQ(text.size(), 2u + 2 + 4 + 256 + 16 + 2 + 2);
    // Every seventh byte is flipped with 0x21. The leading two bytes and the trailing two flag
    // bytes are not touched.
    for (std::size_t i = 2; i < text.size() - 2; i += 7) {
        std::string damaged = text;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x21);
        TRef<TRandom> target = Lfsr(128);
        try {
            target->LoadState(damaged, fmtCopy);
            FAIL() << "byte " << i;
        } catch (const ERandom& e) {
            EXPECT_EQ(e.ErrorCode(), kInvalidRandomData);
            EXPECT_STREQ(e.what(), "Invalid Random Data detected.");
        }
        // A rejected load must leave the target giving the same bytes as a fresh generator.
        EXPECT_EQ(Draw(*target, 16), Draw(*Lfsr(128), 16)) << "byte " << i;
    }
    // Every proper prefix, including the empty one, must be refused, with either the invalid-data
    // code or kProtectionArea | 4.
    for (std::size_t n = 0; n < text.size(); ++n) {
        TRef<TRandom> target = Lfsr(128);
        try {
            target->LoadState(text.substr(0, n), fmtCopy);
            FAIL() << "length " << n;
        } catch (const ECryptException& e) {
            EXPECT_TRUE(e.ErrorCode() == kInvalidRandomData || e.ErrorCode() == (kProtectionArea | 4)) << n;
        }
    }
    // An LFSR state is no state of the plain generator, and the reverse.
    EXPECT_THROW(NewRandom<TRandom>(32, nullptr, true)->LoadState(text, fmtCopy), ERandom);
    EXPECT_THROW(Lfsr(128)->LoadState(NewRandom<TRandom>(32, nullptr, true)->SaveState(fmtCopy), fmtCopy), ERandom);
}

TEST_F(RandomStateText, BadStateStreams)
{
    auto load = [](std::string_view bytes) {
        TMemoryStream stream(bytes);
        Lfsr(128)->LoadStateFromStream(stream);
    };
    // The length is a 4-byte little-endian int. FF FF FF FF reads as -1, and 00 00 00 7F reads as
    // 0x7F000000, far longer than the stream.
    const std::string cases[] = {
        std::string("\x01\x00", 2),         // length cut short
        std::string("\xFF\xFF\xFF\xFF", 4), // negative length
        std::string("\x00\x00\x00\x7F", 4), // longer than the stream
        std::string("\x05\x00\x00\x00"
                    "abc",
                    7), // shorter than its length
    };
    for (const std::string& bytes : cases) {
        try {
            load(bytes);
            FAIL();
        } catch (const ERandom& e) {
            EXPECT_EQ(e.ErrorCode(), kInvalidRandomData);
        }
    }
}

TEST(Random, AssignTakesChainAndState)
{
    TRef<TRandom> source = Lfsr(200, true);
    Draw(*source, 10);
    TRef<TRandom> target = Lfsr(128, true);
    // Assign takes the source's register size and its position, so both generators then give the
    // same bytes.
    target->Assign(source.get());
    EXPECT_EQ(target->RegisterBits(), 200);
    EXPECT_EQ(Draw(*target, 50), Draw(*source, 50));
    // A null source is accepted without an exception. A plain generator cannot be assigned into an
    // LFSR, and trying throws std::invalid_argument.
    target->Assign(nullptr);
    EXPECT_THROW(target->Assign(NewRandom<TRandom>(32, nullptr, true).get()), std::invalid_argument);
}

TEST(Random, SharedCriticalSection)
{
    TRef<TRandom> random = Lfsr(128);
    random->SetCriticalSection(&RandomCriticalSection());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                Draw(*random, 16);
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads × 200 draws × 16 bytes gives 12800. An exact count means no update was lost while
    // the threads shared the critical section.
    EXPECT_EQ(random->DrawCount(), 4u * 200 * 16);
}

TEST(Random, Registered)
{
    // The LFSR class is found by its registered name, and its registry entry carries the
    // description text checked below.
    EXPECT_EQ(FindRegisteredClass("Linear Feedback Shift Register"), TRandom_LFSR::StaticClass());
    std::string name, description;
    GetRegisteredEntry(TRandom_LFSR::StaticClass(), name, description);
    EXPECT_EQ(description, "very fast and secure");
}

} // namespace
} // namespace morvel

// Behaviour of the HAVAL, Snefru, Sapphire and Square hashes beyond the known
// answers: splitting across block boundaries, Square's dependence on the cut,
// HAVAL's pass counts and folds, and the coding-object behaviour of THash.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/ciphers/square.h"
#include "crypto/hash.h"
#include "crypto/hashes/haval.h"
#include "crypto/hashes/sapphire_hash.h"
#include "crypto/hashes/snefru.h"
#include "crypto/hashes/square_hash.h"
#include "crypto/registry.h"
#include "tests/crypto/hash_test_util.h"

namespace morvel {
namespace {

using namespace hashtest;

// The hashes whose digest must not depend on how the input is cut into HashData calls. Square is
// left out because its digest does depend on the cut, as TheCutDecidesWhatTheDirectBlocksMix
// shows. The list is a function-local static, built on the first call and returned by reference.
const std::vector<TCryptClass>& CutFreeClasses()
{
    static const std::vector<TCryptClass> classes = {
        THash_Haval128::StaticClass(),    THash_Haval160::StaticClass(),    THash_Haval192::StaticClass(),
        THash_Haval224::StaticClass(),    THash_Haval256::StaticClass(),    THash_Snefru::StaticClass(),
        THash_Sapphire128::StaticClass(), THash_Sapphire160::StaticClass(), THash_Sapphire192::StaticClass(),
        THash_Sapphire224::StaticClass(), THash_Sapphire256::StaticClass(), THash_Sapphire288::StaticClass(),
        THash_Sapphire320::StaticClass()};
    return classes;
}

// Returns a copy of the cut-free list with Square appended. It is used by the tests whose property
// holds for Square too: keystream round trips, MAC keying and use before the first reset.
std::vector<TCryptClass> AllClasses()
{
    std::vector<TCryptClass> classes = CutFreeClasses();
    classes.push_back(THash_Square::StaticClass());
    return classes;
}

TEST(Hash2Split, PiecesOfAnySizeGiveTheSameDigest)
{
    // Cuts on and around Snefru's 24/32 and HAVAL's 118/128-byte boundaries.
    const std::vector<std::vector<size_t>> cutPatterns = {{1},          {7},   {24},  {31},  {32},  {33},
                                                          {117, 1, 10}, {118}, {127}, {128}, {129}, {5, 128, 3, 256}};
    // The sizes run from the empty message through one below, at and one above each block
    // boundary, and on to a long message, so padding lands in every position relative to the cuts.
    const std::vector<size_t> sizes = {0,   1,   23,  24,  25,  31,  32,  33,  56,  63,  64,
                                       117, 118, 119, 127, 128, 129, 246, 255, 256, 257, 1000};
    ExpectCutsDoNotMatter(CutFreeClasses(), cutPatterns, sizes);
}

// Square's compression written from the cipher's block function: the block
// encrypted under the state as key, the low byte of each result word XORed
// with the given byte.
void SquareStep(uint8_t (&state)[16], const uint8_t* block, const uint8_t (&low)[4])
{
    // The key schedule is built from the current chaining value before the memcpy overwrites it.
    // Reversing the two steps would key the cipher with the message block instead.
    square::RoundKeys keys;
    square::ExpandKey(state, keys);
    // The block is copied over the state and encrypted in place, so the ciphertext becomes the new
    // chaining value.
    std::memcpy(state, block, 16);
    square::Encrypt(keys, state);
    // Bytes 0, 4, 8 and 12, the low byte of each little-endian 32-bit word, take the XOR of the
    // four given bytes.
    for (int j = 0; j < 4; ++j)
        state[4 * j] ^= low[j];
}

// The digest of a 32-byte message whose two blocks are compressed with the
// given low bytes, then the length block (compressed from the buffer itself).
std::string SquareModel(const std::string& message, const uint8_t (&low0)[4], const uint8_t (&low1)[4])
{
    // This starting state is the same 16 bytes that the MD4-family test names as MD5's initial
    // state.
    uint8_t state[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                         0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    // The message must hold at least 32 bytes, since the two blocks are read from m and m + 16.
    const auto* m = reinterpret_cast<const uint8_t*>(message.data());
    SquareStep(state, m, low0);
    SquareStep(state, m + 16, low1);
    // The length block holds the 0x80 marker, then a little-endian bit count at offset 8. There
    // 0x00, 0x01 reads as 0x0100, which is 256 bits for 32 bytes.
    const uint8_t last[16] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0, 0, 0}; // 256 bits
    // The length block is always compressed from the buffer, so it mixes its own first four bytes:
    // 0x80, 0, 0, 0.
    SquareStep(state, last, {0x80, 0, 0, 0});
    return Hex(state, 16);
}

TEST(Hash2Square, TheCutDecidesWhatTheDirectBlocksMix)
{
    const std::string message = Pattern(32);
    const uint8_t zeros[4] = {};
    // These are the first four message bytes, which the model XORs into whichever blocks are
    // compressed from the buffer.
    const uint8_t head[4] = {uint8_t(message[0]), uint8_t(message[1]), uint8_t(message[2]), uint8_t(message[3])};
    const TCryptClass square = THash_Square::StaticClass();

    // One call: both blocks straight from the data while the buffer is empty.
    const std::string whole = DigestInPieces(square, message, {32});
    // Both blocks come straight from the data while the buffer is empty, so they mix zero bytes.
    EXPECT_EQ(whole, SquareModel(message, zeros, zeros));
    // 16-byte pieces from an empty buffer behave the same.
    EXPECT_EQ(DigestInPieces(square, message, {16}), whole);

    // 8 then 24: the first block is completed in the buffer, the second comes
    // straight from the data while the buffer still holds the first block.
    const std::string split = DigestInPieces(square, message, {8, 24});
    // The cut changes the digest. This is why Square is not in CutFreeClasses.
    EXPECT_NE(split, whole);
    // The first block, completed in the buffer, mixes its own first bytes. The second block is
    // taken directly while the buffer still holds the first block, so it mixes those same first
    // bytes again. That is why head is passed twice.
    EXPECT_EQ(split, SquareModel(message, head, head));
    // Two 8-byte pieces finish the first block in the buffer, and the 16-byte piece then comes
    // direct. This reproduces the state of the 8-then-24 split.
    EXPECT_EQ(DigestInPieces(square, message, {8, 8, 16}), split);

    // Byte by byte: every block is compressed from the buffer, mixing its own
    // first bytes.
    const uint8_t second[4] = {uint8_t(message[16]), uint8_t(message[17]), uint8_t(message[18]), uint8_t(message[19])};
    // Each block is assembled in the buffer here, so the second block mixes message bytes 16 to 19
    // rather than the head.
    EXPECT_EQ(DigestInPieces(square, message, {1}), SquareModel(message, head, second));
}

TEST(Hash2Haval, PassCountFollowsTheDigestSize)
{
    const struct {
        TCryptClass Class;
        int32_t Passes;
    } cases[] = {{THash_Haval128::StaticClass(), 3},
                 {THash_Haval160::StaticClass(), 3},
                 {THash_Haval192::StaticClass(), 4},
                 {THash_Haval224::StaticClass(), 4},
                 {THash_Haval256::StaticClass(), 5}};
    for (const auto& c : cases) {
        TRef<THash> hash = NewHash(c.Class);
        // The static_cast reaches Passes() through the 256-bit class for all five sizes.
        auto* haval = static_cast<THash_Haval256*>(hash.get());
        // Before any reset the pass count reads 0. Only ResetDigest sets it.
        EXPECT_EQ(haval->Passes(), 0);
        haval->ResetDigest();
        // The expected counts are 3 passes for 128 and 160 bits, 4 for 192 and 224, and 5 for 256.
        EXPECT_EQ(haval->Passes(), c.Passes) << c.Class->Name;
    }
}

TEST(Hash2Haval, OwnFoldsDifferFromThePublishedOnlyInTheWordTheyChange)
{
    // Published HAVAL results of the empty message for 3 passes, 160 bits and
    // 4 passes, 192 bits.
    const struct {
        TCryptClass Class;
        const char* Published;
        size_t Word; // the word whose fold mask differs
    } cases[] = {{THash_Haval160::StaticClass(), "d353c3ae22a25401d257643836d7231a9a95f953", 4},
                 {THash_Haval192::StaticClass(), "4a8372945afa55c7dead800311272523ca19d42ea47b72da", 0}};
    for (const auto& c : cases) {
        const SecureBuffer digest = HashDigest(c.Class, "");
        const std::string own = Hex(digest.data(), digest.size());
        // The lengths are 40 hex digits for 160 bits and 48 for 192 bits. A length mismatch would
        // make the word loop compare misaligned text.
        ASSERT_EQ(own.size(), std::strlen(c.Published));
        // The hex text is compared in 8-digit, 32-bit words. The 160-bit digest has 5 words and
        // differs only in the last (index 4). The 192-bit digest has 6 and differs only in the
        // first (index 0).
        for (size_t w = 0; w < own.size() / 8; ++w) {
            const std::string ownWord = own.substr(8 * w, 8), published = std::string(c.Published).substr(8 * w, 8);
            if (w == c.Word)
                EXPECT_NE(ownWord, published) << c.Class->Name;
            else
                EXPECT_EQ(ownWord, published) << c.Class->Name << " word " << w;
        }
    }
}

TEST(Hash2Sapphire, EachSizeGivesAnUnrelatedDigest)
{
    std::vector<std::string> heads;
    for (TCryptClass cls :
         {THash_Sapphire128::StaticClass(), THash_Sapphire160::StaticClass(), THash_Sapphire192::StaticClass(),
          THash_Sapphire224::StaticClass(), THash_Sapphire256::StaticClass(), THash_Sapphire288::StaticClass(),
          THash_Sapphire320::StaticClass()}) {
        const SecureBuffer digest = HashDigest(cls, "abc");
        // Each digest must have the class's registered size before its first 16 bytes are taken.
        // 16 bytes is the smallest size, so the slice fits every class.
        ASSERT_EQ(static_cast<int32_t>(digest.size()), DigestSizeOf(cls));
        // Only the first 16 bytes are compared. This catches a longer digest that merely extends a
        // shorter one.
        const std::string head = Hex(digest.data(), 16);
        // Each head is checked against every head collected before it, so all seven sizes are
        // pairwise distinct.
        for (const std::string& other : heads)
            EXPECT_NE(head, other) << cls->Name;
        heads.push_back(head);
    }
}

TEST(Hash2Sapphire, RepeatedFinishesXorIntoThePreviousDigest)
{
    TRef<THash> hash = NewHash(THash_Sapphire128::StaticClass());
    hash->ResetDigest();
    hash->HashData("abc", 3);
    hash->FinishDigest();
    const std::string first = Hex(hash->DigestBytes(), 16);
    // A second finish with no new data must change the digest, because it works on the previous
    // result.
    hash->FinishDigest();
    const std::string second = Hex(hash->DigestBytes(), 16);
    EXPECT_NE(second, first);
    // A fresh reset clears the digest again.
    hash->ResetDigest();
    // After ResetDigest the 16 digest bytes read as 32 zero hex digits.
    EXPECT_EQ(Hex(hash->DigestBytes(), 16), std::string(32, '0'));
}

TEST(Hash2Coding, KeystreamDecodesAndDependsOnTheClass)
{
    const std::string plain = Pattern(1000);
    std::vector<std::string> encoded;
    for (TCryptClass cls : AllClasses()) {
        std::string data = plain;
        // A fresh object encodes and another fresh object decodes. The keystream therefore depends
        // only on the class and the reset state.
        NewHash(cls)->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actEncode);
        EXPECT_NE(data, plain) << cls->Name;
        // The ciphertext must differ from that of every class tried before, so no two classes
        // share a keystream.
        for (const std::string& other : encoded)
            EXPECT_NE(data, other) << cls->Name;
        encoded.push_back(data);
        NewHash(cls)->ProcessBuffer(data.data(), static_cast<int64_t>(data.size()), actDecode);
        EXPECT_EQ(data, plain) << cls->Name;
    }
}

TEST(Hash2Coding, MacPasswordKeysEveryClass)
{
    for (TCryptClass cls : AllClasses()) {
        const SecureBuffer plain = HashDigest(cls, "data");
        // An empty password must leave the digest equal to the unkeyed one, while any non-empty
        // password must change it.
        const SecureBuffer unkeyed = HashDigest(cls, "data", NewProtection<TMAC>("").get());
        const SecureBuffer keyed1 = HashDigest(cls, "data", NewProtection<TMAC>("one").get());
        const SecureBuffer keyed2 = HashDigest(cls, "data", NewProtection<TMAC>("two").get());
        EXPECT_EQ(unkeyed.view(), plain.view()) << cls->Name;
        EXPECT_NE(keyed1.view(), plain.view()) << cls->Name;
        EXPECT_NE(keyed2.view(), keyed1.view()) << cls->Name;
    }
}

TEST(Hash2Coding, UseBeforeTheFirstResetIsHarmless)
{
    for (TCryptClass cls : AllClasses()) {
        TRef<THash> hash = NewHash(cls);
        // Hashing and finishing before any ResetDigest must not crash. Whatever state this leaves
        // must be wiped by the reset that follows.
        hash->HashData("abc", 3);
        hash->FinishDigest();
        // The first reset then starts a proper digest.
        hash->ResetDigest();
        hash->HashData("abc", 3);
        hash->FinishDigest();
        const SecureBuffer fresh = HashDigest(cls, "abc");
        // After the reset, the digest must equal one computed by the HashDigest helper on a new
        // object.
        EXPECT_EQ(Hex(hash->DigestBytes(), hash->DigestSize()), Hex(fresh.data(), fresh.size())) << cls->Name;
    }
}

TEST(Hash2Registry, RowsStandBetweenRipeMD320AndTigerInTableOrder)
{
    // The listing holds the registered display names of every THash class, in the order the
    // registry returns them.
    const auto listing = ListRegisteredClasses(THash::StaticClass(), nullptr, lmDisplayName);
    std::vector<std::string> names;
    for (const auto& line : listing)
        names.push_back(line.Text);
    const std::vector<std::string> expected = {"Ripe Message Digest 320",
                                               "Haval-128",
                                               "Haval-160",
                                               "Haval-192",
                                               "Haval-224",
                                               "Haval-256",
                                               "Sapphire II-128",
                                               "Sapphire II-160",
                                               "Sapphire II-192",
                                               "Sapphire II-224",
                                               "Sapphire II-256",
                                               "Sapphire II-288",
                                               "Sapphire II-320",
                                               "Snefru-256",
                                               "Square",
                                               "Tiger"};
    // The block is located by its first name, Ripe Message Digest 320. Rows before it are ignored.
    const auto start = std::find(names.begin(), names.end(), expected.front());
    ASSERT_NE(start, names.end());
    // Enough rows must remain after the start for the slice on the next line to stay inside the
    // vector.
    ASSERT_GE(names.end() - start, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(std::vector<std::string>(start, start + static_cast<std::ptrdiff_t>(expected.size())), expected);

    // Display names also work as lookup keys for the registry.
    EXPECT_EQ(FindRegisteredClass("Square", THash::StaticClass()), THash_Square::StaticClass());
    EXPECT_EQ(FindRegisteredClass("Snefru-256", THash::StaticClass()), THash_Snefru::StaticClass());
}

} // namespace
} // namespace morvel

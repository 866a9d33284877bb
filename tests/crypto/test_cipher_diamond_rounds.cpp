// Diamond II and Diamond II Lite: their round counts and a wiped cipher.

#include <gtest/gtest.h>

#include "tests/crypto/cipher_second_group.h"

namespace morvel {
namespace {

using namespace ciphertest;

// Each row gives a requested count, then what Rounds() must report for the full cipher and for
// Lite. Full keeps 5 to 15 and Lite keeps 4 to 30; any other value becomes 10. For example, 16
// gives 10 for full but 16 for Lite, and 4 gives 10 for full but 4 for Lite.
TEST(DiamondRounds, SetRoundsKeepsItsRangeElseTen)
{
    TRef<TCipher_Diamond2> full = MakeCrypt<TCipher_Diamond2>();
    // The Lite object is held through a TCipher_Diamond2 pointer, yet the rows expect Lite's own
    // wider range from it.
    TRef<TCipher_Diamond2> lite = MakeCrypt<TCipher_Diamond2Lite>();
    for (auto [n, fullRounds, liteRounds] : {std::tuple{0, 10, 10},
                                             {3, 10, 10},
                                             {4, 10, 4},
                                             {5, 5, 5},
                                             {15, 15, 15},
                                             {16, 10, 16},
                                             {30, 10, 30},
                                             {31, 10, 10},
                                             {-5, 10, 10}}) {
        // Both objects are reused across rows, so a value out of range must reset an earlier valid
        // count to 10 rather than keep it. For example, the full cipher goes from 15 to 10 on the
        // row for 16.
        full->SetRounds(n);
        lite->SetRounds(n);
        EXPECT_EQ(full->Rounds(), fullRounds) << n;
        EXPECT_EQ(lite->Rounds(), liteRounds) << n;
    }
}

TEST(DiamondRounds, InitKeepsTheChosenRounds)
{
    const Bytes key = Pattern(16, 1);
    TRef<TCipher> standard = RawKeyed(TCipher_Diamond2::StaticClass(), key);
    EXPECT_EQ(static_cast<TCipher_Diamond2&>(*standard).Rounds(), 10);

    TRef<TCipher_Diamond2> seven = MakeCrypt<TCipher_Diamond2>();
    // The round count is set after Create and before Init, which is the point at which Init builds
    // the tables for it.
    seven->Create({}, nullptr);
    seven->SetRounds(7);
    seven->Init(key.data(), 16, nullptr);
    EXPECT_EQ(seven->Rounds(), 7);
    const Bytes coded = Encrypted(*seven, Pattern(100));
    // Seven rounds must give other ciphertext than the default ten under the same key.
    EXPECT_NE(coded, Encrypted(*standard, Pattern(100)));
    EXPECT_EQ(Decrypted(*seven, coded), Pattern(100));

    // A round count set after Init waits for the next Init; the tables in
    // use stay consistent.
    seven->SetRounds(15);
    // After the later SetRounds(15), the output still equals the 7-round result, so coding goes on
    // with the tables from the last Init.
    EXPECT_EQ(Encrypted(*seven, Pattern(100)), coded);
    EXPECT_EQ(Decrypted(*seven, coded), Pattern(100));
}

TEST(DiamondRounds, WipedCipherLeavesBlocksAlone)
{
    TRef<TCipher> cipher = RawKeyed(TCipher_Diamond2::StaticClass(), Pattern(16));
    // Only the round trip is checked after wiping; the bytes between the encrypt and the decrypt
    // are not compared.
    cipher->WipeKeyState();
    Bytes block = Pattern(16);
    cipher->EncryptBlock(block.data());
    cipher->DecryptBlock(block.data());
    EXPECT_EQ(block, Pattern(16));
}
} // namespace
} // namespace morvel

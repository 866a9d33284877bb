// The ciphers whose rounds are this library's own (TEA, TEA extended, Q128)
// against a plain transcription of those rounds, and the fixed entries of
// Q128's table.

#include <gtest/gtest.h>

#include "crypto/bit_ops.h"
#include "tests/crypto/cipher_second_group.h"

namespace morvel {
namespace {

using namespace ciphertest;

// Checks the TEA, extended TEA and Q128 cipher classes against local transcriptions of their
// rounds, and checks fixed entries and a checksum of Q128's table. Split reads the key and block
// as little-endian 32-bit words, a round function transforms the block words, and Join stores them
// back little-endian. Each reference therefore returns bytes that compare directly with CodeBlocks
// output. Q128Rounds runs its own key schedule over q128::Table before it codes a 16-byte block.
constexpr uint32_t kDelta = 0x9E3779B9;

struct Words {
    uint32_t Key[4];
    uint32_t Y, Z;
};

// The key needs at least 16 bytes and the block at least 8, since nothing here checks the sizes.
Words Split(const Bytes& key, const Bytes& block)
{
    Words w{};
    for (int i = 0; i < 4; ++i)
        w.Key[i] = LoadLE32(&key[4 * i]);
    w.Y = LoadLE32(&block[0]);
    w.Z = LoadLE32(&block[4]);
    return w;
}

Bytes Join(uint32_t y, uint32_t z)
{
    Bytes out(8);
    StoreLE32(&out[0], y);
    StoreLE32(&out[4], z);
    return out;
}

// sum grows by kDelta before each round, so after n rounds it holds n*kDelta mod 2^32. An n of
// zero or less returns the block unchanged.
Bytes TeaRounds(const Bytes& key, const Bytes& block, int n)
{
    Words w = Split(key, block);
    const uint32_t* k = w.Key;
    uint32_t y = w.Y, z = w.Z, sum = 0;
    while (n-- > 0) {
        sum += kDelta;
        y += ((((z << 4) + k[0]) ^ z) + sum) ^ ((z >> 5) + k[1]);
        z += ((((y << 4) + k[2]) ^ y) + sum) ^ ((y >> 5) + k[3]);
    }
    return Join(y, z);
}

// sum advances between the two half-rounds, so y picks its key word from the old sum's low two
// bits and z from bits 11 and 12 of the new sum.
Bytes TeaExtendedRounds(const Bytes& key, const Bytes& block, int n)
{
    Words w = Split(key, block);
    const uint32_t* k = w.Key;
    uint32_t y = w.Y, z = w.Z, sum = 0;
    while (n-- > 0) {
        y += ((z << 4) ^ (z >> 5)) + (z ^ sum) + k[sum & 3];
        sum += kDelta;
        z += ((y << 4) ^ (y >> 5)) + (y ^ sum) + k[(sum >> 11) & 3];
    }
    return Join(y, z);
}

Bytes Q128Rounds(const Bytes& key, const Bytes& block)
{
    const uint32_t* t = q128::Table();
    uint32_t k0 = LoadLE32(&key[0]), k1 = LoadLE32(&key[4]), k2 = LoadLE32(&key[8]), k3 = LoadLE32(&key[12]);
    uint32_t r[16][4];
    // Of the 19 steps, steps 0 to 2 only stir k0..k3, and steps 3 to 18 fill r[0] to r[15], one
    // round key set for each of the 16 rounds. Each `& 0x3FF` keeps the table index within
    // 0..1023.
    for (int step = 0; step < 19; ++step) {
        k1 ^= t[k0 & 0x3FF];
        k0 = RotateRight(k0, 10);
        k2 ^= t[k1 & 0x3FF];
        k1 = RotateRight(k1, 10);
        k3 ^= t[k2 & 0x3FF];
        k2 = RotateRight(k2, 10);
        k0 ^= t[k3 & 0x3FF];
        k3 = RotateRight(k3, 10);
        if (step >= 3) {
            r[step - 3][0] = k0, r[step - 3][1] = k1, r[step - 3][2] = k2, r[step - 3][3] = k3;
        }
    }
    uint32_t w0 = LoadLE32(&block[0]), w1 = LoadLE32(&block[4]), w2 = LoadLE32(&block[8]), w3 = LoadLE32(&block[12]);
    for (const auto& rk : r) {
        w1 ^= t[w0 & 0x3FF] + rk[0];
        w2 ^= t[w1 & 0x3FF] + rk[1];
        w3 ^= t[w2 & 0x3FF] + rk[2];
        // w0 takes the updated w3 before w3 is rotated, so the four rotations must come after this
        // line.
        w0 = RotateLeft(w0, 10) ^ (t[w3 & 0x3FF] + rk[3]);
        w1 = RotateLeft(w1, 10);
        w2 = RotateLeft(w2, 10);
        w3 = RotateLeft(w3, 10);
    }
    Bytes out(16);
    StoreLE32(&out[0], w0);
    StoreLE32(&out[4], w1);
    StoreLE32(&out[8], w2);
    StoreLE32(&out[12], w3);
    return out;
}

// The middle count of 23 is neither the default nor the top, and a block seed of seed+1 keeps the
// key and block patterns apart (200 gives 201).
TEST(CipherOwnRounds, TeaFollowsItsRound)
{
    for (int n : {16, 23, 32})
        for (uint8_t seed : {0, 77, 200}) {
            const Bytes key = Pattern(16, seed), block = Pattern(8, static_cast<uint8_t>(seed + 1));
            EXPECT_EQ(CodeBlocks(*KeyedWithRounds(TCipher_TEA::StaticClass(), key, n), block, true),
                      TeaRounds(key, block, n));
            EXPECT_EQ(CodeBlocks(*KeyedWithRounds(TCipher_TEAN::StaticClass(), key, n), block, true),
                      TeaExtendedRounds(key, block, n));
        }
}

TEST(CipherOwnRounds, Q128FollowsItsRound)
{
    for (uint8_t seed : {0, 77, 200}) {
        const Bytes key = Pattern(16, seed), block = Pattern(16, static_cast<uint8_t>(seed + 1));
        EXPECT_EQ(CodeBlocks(*RawKeyed(TCipher_Q128::StaticClass(), key), block, true), Q128Rounds(key, block));
    }
}

// The rotate by 5 before each xor makes the checksum depend on entry order, not only on the set of
// values.
TEST(CipherOwnRounds, Q128TableKeepsTheGivenEntries)
{
    const uint32_t* t = q128::Table();
    EXPECT_EQ(t[0], 0xD6D92632u);
    EXPECT_EQ(t[1], 0x5E84404Du);
    EXPECT_EQ(t[2], 0x4F341282u);
    EXPECT_EQ(t[3], 0x71654B06u);
    EXPECT_EQ(t[1023], 0x109C2D17u);
    // Our own entries in between; changing them would change every Q128 file.
    uint32_t sum = 0;
    for (int i = 0; i < 1024; ++i)
        sum = RotateLeft(sum, 5) ^ t[i];
    EXPECT_EQ(sum, 0x60570693u);
}

} // namespace
} // namespace morvel

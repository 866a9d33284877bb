// MARS: the data path against the published second-round vectors (keys
// expanded here with that round's schedule), and the first-round expansion
// that the cipher uses for keys of up to 39 words.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "tests/crypto/test_cipher_util.h"

namespace morvel {
namespace {

using namespace ciphertest;

uint32_t RunMask(uint32_t w)
{
    uint32_t mask = 0;
    for (int l = 2; l <= 30; ++l) {
        // Inside a run of ten equal bits that also covers l - 1 and l + 1.
        for (int start = l - 9 < 0 ? 0 : l - 9; start <= l && start + 9 <= 31; ++start) {
            const uint32_t bits = (w >> start) & 0x3FF;
            if ((bits == 0 || bits == 0x3FF) && start < l && start + 9 > l)
                mask |= 1u << l;
        }
    }
    return mask;
}

// The second-round key expansion, written from its description.
void ExpandRound2(const Bytes& key, uint32_t* k)
{
    const int n = static_cast<int>(key.size() / 4);
    uint32_t t[15] = {};
    for (int i = 0; i < n; ++i)
        std::memcpy(&t[i], &key[4 * i], 4);
    t[n] = static_cast<uint32_t>(n);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 15; ++i)
            t[i] ^= std::rotl(t[(i + 8) % 15] ^ t[(i + 13) % 15], 3) ^ static_cast<uint32_t>(4 * i + j);
        for (int round = 0; round < 4; ++round)
            for (int i = 0; i < 15; ++i)
                t[i] = std::rotl(t[i] + mars::kS[t[(i + 14) % 15] & 511], 9);
        for (int i = 0; i < 10; ++i)
            k[10 * j + i] = t[(4 * i) % 15];
    }
    for (int i = 5; i <= 35; i += 2) {
        const uint32_t w = k[i] | 3;
        const uint32_t p = std::rotl(mars::kS[265 + (k[i] & 3)], static_cast<int>(k[i - 1] & 31));
        k[i] = w ^ (p & RunMask(w));
    }
}

TEST(CipherMars, DataPathMatchesSecondRoundVectors)
{
    const std::vector<Record> records = ReadRecords(MORVEL_TEST_DATA "/mars_round2.txt");
    ASSERT_FALSE(records.empty());
    for (const Record& r : records) {
        SCOPED_TRACE("line " + std::to_string(r.Line));
        TRef<TCipher> cipher = RawKeyed(TCipher_Mars::StaticClass(), Bytes{});
        uint32_t k[40];
        ExpandRound2(FromHex(r["Key"]), k);
        std::memcpy(cipher->KeySchedule(), k, sizeof k);
        Bytes block = FromHex(r["In"]);
        cipher->EncryptBlock(block.data());
        EXPECT_EQ(ToHex(block), r["Out"]);
        cipher->DecryptBlock(block.data());
        EXPECT_EQ(ToHex(block), r["In"]);
    }
}

TEST(CipherMars, AcceptsEveryKeyLength)
{
    // Up to 39 words; shorter keys (a checksum digest gives 4 bytes) and
    // lengths that are no multiple of four included.
    const Bytes plain = Pattern(16);
    Bytes previous;
    for (int length : {0, 1, 4, 5, 16, 24, 32, 56, 100, 156}) {
        SCOPED_TRACE(length);
        TRef<TCipher> cipher = RawKeyed(TCipher_Mars::StaticClass(), Pattern(length, 7));
        Bytes block = plain;
        cipher->EncryptBlock(block.data());
        EXPECT_NE(block, plain);
        EXPECT_NE(block, previous);
        previous = block;
        cipher->DecryptBlock(block.data());
        EXPECT_EQ(block, plain);
    }
}

TEST(CipherMars, EmptyKeyIsOneZeroWord)
{
    Bytes a = Pattern(16), b = a;
    RawKeyed(TCipher_Mars::StaticClass(), Bytes{})->EncryptBlock(a.data());
    RawKeyed(TCipher_Mars::StaticClass(), Bytes(4, 0))->EncryptBlock(b.data());
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace morvel

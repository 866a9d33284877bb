// Bit, buffer, CRC and random-fill routines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/bit_ops.h"
#include "crypto/buffer_utils.h"
#include "crypto/crc.h"
#include "crypto/random_fill.h"
#include "crypto/secure_buffer.h"

namespace morvel {
namespace {

TEST(CoreBits, CrcCheckValues)
{
    // The nine ASCII digits are the input the published CRC check values are given for.
    const std::string text = "123456789";
    // CRC-32 from all ones, inverted afterwards: the standard check value.
    EXPECT_EQ(~Crc32Update(0xFFFFFFFFu, text.data(), 9), 0xCBF43926u);
    // CRC-16/ARC: from 0, no inversion.
    EXPECT_EQ(Crc16Update(0, text.data(), 9), 0xBB3D);
    // Chunked updates continue one running value.
    EXPECT_EQ(Crc32Update(Crc32Update(0xFFFFFFFFu, text.data(), 4), text.data() + 4, 5),
              Crc32Update(0xFFFFFFFFu, text.data(), 9));
    // No data leaves the value alone.
    EXPECT_EQ(Crc16Update(0x1234, nullptr, 5), 0x1234);
    // A null pointer must leave the running value unchanged even when the size is nonzero.
    EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 5), 0x12345678u);
    EXPECT_EQ(Crc32Update(0x12345678u, text.data(), 0), 0x12345678u);
    // Entry 1 of each table pins which table form is built, matching the standard table of each
    // CRC.
    EXPECT_EQ(kCrc32Table[1], 0x77073096u);
    EXPECT_EQ(kCrc16Table[1], 0xC0C1);
}

TEST(CoreBits, ReverseBitsAndHighestBit)
{
    struct Case {
        uint32_t value;
        unsigned bits;
        uint32_t expected;
    };
    // Only the low Bits bits are reversed within a Bits-wide field: 0x1FF over 8 bits keeps 0xFF,
    // which reverses to 0xFF, and width 0 gives 0.
    const Case cases[] = {
        {1, 8, 0x80},                                                              // bit 0 becomes bit 7
        {0x80, 8, 1},   {0x0F, 4, 0x0F}, {0x1, 32, 0x80000000u}, {0x1FF, 8, 0xFF}, // bits above Bits are dropped
        {0xABCD, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReverseBits(c.value, c.bits), c.expected) << c.value << "/" << c.bits;

    // HighestBit returns the index of the top set bit and gives 0 for both 0 and 1, so a result of
    // 0 can't tell the two inputs apart.
    EXPECT_EQ(HighestBit(0), 0);
    EXPECT_EQ(HighestBit(1), 0);
    EXPECT_EQ(HighestBit(2), 1);
    EXPECT_EQ(HighestBit(6), 2);
    EXPECT_EQ(HighestBit(0x80000000u), 31);
}

TEST(CoreBits, RotationsAndSwaps)
{
    // Rotating 0x80000001 left by 1 carries the top bit round to bit 0, giving 3.
    EXPECT_EQ(RotateLeft(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(RotateRight(0x00000003u, 1), 0x80000001u);
    EXPECT_EQ(RotateLeft(0x12345678u, 32), 0x12345678u); // Shift mod 32
    // A count of 36 must act as 36 mod 32 = 4.
    EXPECT_EQ(RotateLeft(0x12345678u, 36), RotateLeft(0x12345678u, 4));
    EXPECT_EQ(SwapDword(0x11223344u), 0x44332211u);

    const uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[8];
    // A count of 2 means two 32-bit words, each byte-reversed on its own.
    SwapDwordArray(in, out, 2);
    const uint8_t swapped[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    EXPECT_EQ(std::memcmp(out, swapped, 8), 0);
    SwapDwordArray(out, out, 2); // in place
    EXPECT_EQ(std::memcmp(out, in, 8), 0);
}

TEST(CoreBits, EndianLoadsAndStores)
{
    const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // Little-endian loads read the lowest address as least significant, so bytes 01 02 give
    // 0x0201; big-endian loads give the reverse.
    EXPECT_EQ(LoadLE16(bytes), 0x0201);
    EXPECT_EQ(LoadBE16(bytes), 0x0102);
    EXPECT_EQ(LoadLE32(bytes), 0x04030201u);
    EXPECT_EQ(LoadBE32(bytes), 0x01020304u);
    EXPECT_EQ(LoadLE64(bytes), 0x0807060504030201ull);
    EXPECT_EQ(LoadBE64(bytes), 0x0102030405060708ull);

    uint8_t out[8] = {};
    StoreLE64(out, 0x0807060504030201ull);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    StoreBE64(out, 0x0102030405060708ull);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    // LE32 at offset 0 and BE32 at offset 4 must rebuild the same eight bytes between them.
    StoreLE32(out, 0x04030201u);
    StoreBE32(out + 4, 0x05060708u);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    StoreLE16(out, 0x0201);
    StoreBE16(out + 2, 0x0304);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
}

TEST(CoreBits, XorAndCompare)
{
    uint8_t a[7] = {1, 2, 3, 4, 5, 6, 7};
    const uint8_t b[7] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF};
    uint8_t d[7];
    XorInto(a, b, 7, d);
    const uint8_t expected[7] = {0xFE, 2, 0xFC, 4, 0xFA, 6, 0xF8};
    EXPECT_EQ(std::memcmp(d, expected, 7), 0);
    XorInto(a, b, 7, a); // Dest may be A
    EXPECT_EQ(std::memcmp(a, expected, 7), 0);
    XorInto(a, b, 0, a); // Size 0 does nothing
    EXPECT_EQ(std::memcmp(a, expected, 7), 0);

    const uint8_t x[3] = {1, 5, 9};
    const uint8_t y[3] = {1, 2, 200};
    // CompareBytes returns the difference of the first unequal bytes, not just its sign, and 0
    // when the first Size bytes match.
    EXPECT_EQ(CompareBytes(x, x, 3), 0);
    EXPECT_EQ(CompareBytes(x, y, 3), 3); // first difference: 5 - 2
    EXPECT_EQ(CompareBytes(y, x, 3), -3);
    // Comparing only one byte stops before the difference at byte 1.
    EXPECT_EQ(CompareBytes(x, y, 1), 0);
}

TEST(CoreBits, FoldIntoBuffer)
{
    // A shorter text is repeated and cut.
    uint8_t small[8];
    // Three bytes into eight repeat as abc abc and then ab.
    FoldIntoBuffer(small, 8, "abc", 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 8), "abcabcab");

    // A longer text is summed modulo 256 onto a zeroed buffer.
    const uint8_t data[10] = {200, 1, 2, 3, 100, 5, 6, 7, 8, 9};
    uint8_t folded[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Byte i of the data is added to folded[i mod 4], so indices 0, 4 and 8 give 200+100+8 = 308,
    // which wraps to 52; the 0xEE start shows the buffer is zeroed first.
    FoldIntoBuffer(folded, 4, data, 10);
    const uint8_t sums[4] = {uint8_t(200 + 100 + 8), uint8_t(1 + 5 + 9), uint8_t(2 + 6), uint8_t(3 + 7)};
    EXPECT_EQ(std::memcmp(folded, sums, 4), 0);

    // Equal lengths copy; empty data or buffer does nothing.
    uint8_t same[3] = {};
    FoldIntoBuffer(same, 3, "xyz", 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(same), 3), "xyz");
    // Neither an empty source nor an empty buffer may change the existing bytes.
    FoldIntoBuffer(same, 3, "q", 0);
    FoldIntoBuffer(same, 0, "q", 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(same), 3), "xyz");
}

TEST(CoreBits, ReverseBytes)
{
    std::string s = "abcde";
    ReverseBytes(s.data(), 5);
    EXPECT_EQ(s, "edcba");
    // A single byte is its own reverse, so the string is unchanged.
    ReverseBytes(s.data(), 1);
    EXPECT_EQ(s, "edcba");
}

TEST(CoreBits, LcgFill)
{
    // Seed 0 over zero bytes: 0 * 134775813 + 1 = 1 gives byte 0; then
    // 1 * 134775813 + 1 = 0x08088406 gives byte 0x08.
    uint8_t buffer[2] = {0, 0};
    EXPECT_EQ(LcgFill(0, buffer, 2), 0x08088406u);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0x08);
    // The buffer's previous contents are mixed in.
    uint8_t other[2] = {0, 1};
    EXPECT_NE(LcgFill(0, other, 2), 0x08088406u);
    // A null buffer must return the seed unchanged.
    EXPECT_EQ(LcgFill(77, nullptr, 2), 77u);
}

TEST(CoreBits, FillRandomAndWipeString)
{
    std::vector<uint8_t> a(64, 0), b(64, 0);
    FillRandom(a.data(), 64);
    FillRandom(b.data(), 64);
    EXPECT_NE(a, b); // two fills from fresh seeds

    std::string secret = "password";
    // WipeString must leave the string empty, and it must also accept a string that is already
    // empty.
    WipeString(secret);
    EXPECT_TRUE(secret.empty());
    std::string empty;
    WipeString(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(CoreBits, SecureBuffer)
{
    // A new buffer of size 4 must be zero-filled.
    SecureBuffer buffer(4);
    EXPECT_EQ(buffer.size(), 4u);
    EXPECT_EQ(buffer.view(), std::string(4, '\0'));
    buffer.assign("key", 3);
    buffer.append("-material", 9);
    EXPECT_EQ(buffer.view(), "key-material");
    buffer.append(buffer.data(), 3); // from itself, across a reallocation
    EXPECT_EQ(buffer.view(), "key-materialkey");
    // The buffer is assigned from its own middle, bytes 4..11 of "key-materialkey", which are
    // "material".
    buffer.assign(buffer.data() + 4, 8);
    EXPECT_EQ(buffer.view(), "material");

    SecureBuffer copy = buffer;
    EXPECT_EQ(copy, buffer);
    SecureBuffer moved = std::move(copy);
    EXPECT_EQ(moved.view(), "material");
    EXPECT_TRUE(copy.empty()); // NOLINT: the moved-from state is defined

    moved.resize(2);
    EXPECT_EQ(moved.view(), "ma");
    // Growing the buffer must pad it with zero bytes.
    moved.resize(4);
    EXPECT_EQ(moved.view(), std::string("ma\0\0", 4));
    // wipe zeroes the bytes but keeps the size of 4; clear then drops the storage, so data()
    // returns null.
    moved.wipe();
    EXPECT_EQ(moved.view(), std::string(4, '\0'));
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.data(), nullptr);
}

} // namespace
} // namespace morvel

// LZW and run-length coding of frame data.

#include "gif_test_support.h"

#include "imaging/gif/gif_writer.h"
#include "imaging/gif/lzw_decoder.h"
#include "imaging/gif/lzw_encoder.h"
#include "imaging/gif/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace morvel::gifcodec::test {
namespace {

std::vector<uint8_t> RandomPixels(size_t count, int colors, uint32_t seed)
{
    // Seeded, so every run of the test sees the same pixels; each value lies below colors.
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(count);
    for (auto& p : pixels)
        p = static_cast<uint8_t>(random() % colors);
    return pixels;
}

// Runs of random length and colour, as drawings have.
std::vector<uint8_t> RunPixels(size_t count, int colors, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels;
    while (pixels.size() < count) {
        // Runs are 1 to 40 pixels long, and the last run is cut short at count.
        const size_t run = 1 + random() % 40;
        const auto color = static_cast<uint8_t>(random() % colors);
        for (size_t i = 0; i < run && pixels.size() < count; ++i)
            pixels.push_back(color);
    }
    return pixels;
}

// Each case gives a frame size, its bits per pixel (2^bits colours), and which pixel generator
// feeds it.
struct RoundTripCase {
    const char* why;
    int width;
    int height;
    int bits;
    int pattern; // 0 random, 1 runs, 2 one colour
};

// clang-format off
const RoundTripCase kRoundTrips[] = {
    {"1 x 1, smallest code size",                 1,    1, 1, 0},
    {"2 colours",                                64,   64, 1, 0},
    {"4 colours",                                33,   17, 2, 0},
    {"8 colours, width not a power of two",      61,   29, 3, 0},
    {"16 colours",                              100,   50, 4, 1},
    {"32 colours",                              128,   64, 5, 0},
    {"64 colours",                               77,   99, 6, 1},
    {"128 colours",                             200,  100, 7, 0},
    {"256 colours, table fills and clears",     320,  200, 8, 0},
    {"256 colours in runs",                     640,  100, 8, 1},
    {"one colour, longest strings",            1000, 1000, 8, 2},
    {"one row",                                5000,    1, 8, 0},
    {"one column",                                1, 5000, 2, 1},
};
// clang-format on

class GifLzwRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GifLzwRoundTrip, BothEncodersDecodeToTheSamePixels)
{
    const RoundTripCase& c = GetParam();
    const size_t count = size_t(c.width) * c.height;
    const int colors = 1 << c.bits;
    // The seeds come from the case's size, so cases get different data. Pattern 2 fills the frame
    // with the highest index, colors - 1.
    std::vector<uint8_t> pixels = c.pattern == 0   ? RandomPixels(count, colors, c.width * 31 + c.bits)
                                  : c.pattern == 1 ? RunPixels(count, colors, c.height * 17 + c.bits)
                                                   : std::vector<uint8_t>(count, uint8_t(colors - 1));
    // Kind 0 is LZW and kind 1 is run-length, as the trace label names them; each is tried plain
    // and interlaced.
    for (int kind : {0, 1})
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.why) + (kind ? " rle" : " lzw") + (interlaced ? " interlaced" : ""));
            const QByteArray data = Encode(pixels, c.width, c.height, c.bits, kind, interlaced);
            // The first byte is the minimum code size, raised to 2 when the frame has only 1 bit
            // per pixel.
            EXPECT_EQ(static_cast<uint8_t>(data[0]), std::max(c.bits, 2));
            QStringList warnings;
            EXPECT_EQ(Decode(data, c.width, c.height, interlaced, &warnings), pixels);
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join("; ").toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Gif, GifLzwRoundTrip, ::testing::ValuesIn(kRoundTrips));

TEST(GifLzw, OnePixelOfTwoColoursUsesMinimumCodeSizeTwo)
{
    const QByteArray data = Encode({1}, 1, 1, 1);
    // With code size 2, codes are 3 bits wide: clear is 4, pixel 1 is 1, and end is 5. Packed low
    // bit first, they fill 0x4C and then 0x01, inside one 2-byte block and its 0 terminator.
    EXPECT_EQ(data.toHex(), QByteArray("02024c0100"));
}

TEST(GifLzw, TwoInterlacedRowsAreBothEncoded)
{
    // Pass 1 holds row 0, pass 4 row 1.
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    const QByteArray data = Encode(pixels, 3, 2, 3, 0, true);
    EXPECT_EQ(Decode(data, 3, 2, true), pixels);
    EXPECT_EQ(Decode(data, 3, 2, false), pixels); // pass order equals row order for two rows
}

TEST(GifLzw, CodesNeverExceedTwelveBitsAndTheTableClearsAfter4094)
{
    const std::vector<uint8_t> pixels = RandomPixels(200000, 256, 7);
    const QByteArray data = Encode(pixels, 400, 500, 8);
    // With 8 bits, clear is 256, end is 257, and the first free entry is 258.
    const std::vector<int> codes = UnpackCodes(data);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(codes.back(), 257);
    // Between clears the encoder adds one entry per code after the first:
    // 258 .. 4094 is 3837 entries, so a clear follows 3838 codes.
    size_t sinceClear = 0;
    int clears = 0;
    // The loop skips the leading clear and the final end code.
    for (size_t i = 1; i + 1 < codes.size(); ++i) {
        // No code may need more than 12 bits.
        EXPECT_LT(codes[i], 4096);
        if (codes[i] == 256) {
            EXPECT_EQ(sinceClear, 3838u);
            sinceClear = 0;
            ++clears;
        } else {
            ++sinceClear;
        }
    }
    EXPECT_GT(clears, 10);
    EXPECT_EQ(Decode(data, 400, 500), pixels);
}

TEST(GifLzw, PixelOutsideTheColourCountIsAnError)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const std::vector<uint8_t> pixels = {0, 1, 5, 2};
    for (int kind : {0, 1}) {
        try {
            // Pixel 5 lies outside the colours the call allows, so both encoders refuse it.
            MakeGIFEncoder(kind)->EncodePixels(buffer, 2, 5, pixels.data(), false, 2, 2);
            ADD_FAILURE() << "no error";
        } catch (const GIFException& error) {
            EXPECT_STREQ(error.what(), "Color not in color table");
        }
    }
}

TEST(GifLzw, EmptyFrameWritesOnlyTheEndCode)
{
    const QByteArray data = Encode({}, 0, 0, 2);
    // The single data byte 0x05 holds only the 3-bit end code 5, with no clear code in front of
    // it.
    EXPECT_EQ(data.toHex(), QByteArray("02010500"));
}

TEST(GifLzw, SubBlocksHoldAtMost255Bytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer gathers bytes into 255-byte sub-blocks: 600 is 255 + 255 + 90. Flush writes
        // the partial block, and the size check shows no zero terminator follows it.
        TGIFWriter writer(buffer);
        std::vector<uint8_t> bytes(600, 0xAB);
        writer.Write(bytes.data(), qint64(bytes.size()));
        writer.Flush();
    }
    const QByteArray out = buffer.data();
    ASSERT_EQ(out.size(), 1 + 255 + 1 + 255 + 1 + 90);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 255);
    EXPECT_EQ(static_cast<uint8_t>(out[256]), 255);
    EXPECT_EQ(static_cast<uint8_t>(out[512]), 90);
}

TEST(GifLzw, BaseStreamRefusesEveryOperation)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // The base stream implements no operation, and each one throws std::runtime_error.
    TGIFStream stream(buffer);
    char byte = 0;
    EXPECT_THROW(stream.Read(&byte, 1), std::runtime_error);
    EXPECT_THROW(stream.Write(&byte, 1), std::runtime_error);
    EXPECT_THROW(stream.Seek(0), std::runtime_error);
    try {
        stream.Write(&byte, 1);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid stream operation");
    }
}

// These cases count blocks of lengths 1, 2, 3, ... up to maxRun, with the next block starting
// again at 1. 55 = 1 + ... + 10 takes 10 blocks, 56 takes 11, and 110 = 2 x 55 takes 20. For
// 1000000, 1414 x 1415 / 2 = 1000405 is the first triangular number that reaches it, and 1414
// stays below 3837.
TEST(GifLzw, RunLengthCostCountsTriangularBlocks)
{
    // clang-format off
    struct { int64_t count, maxRun, cost; } cases[] = {
        {1, 10, 1}, {2, 10, 2}, {3, 10, 2}, {4, 10, 3}, {6, 10, 3}, {7, 10, 4},
        {55, 10, 10}, {56, 10, 11}, {110, 10, 20}, {0, 10, 0}, {1000000, 3837, 1414},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(TRLEEncoder::Cost(c.count, c.maxRun), c.cost) << c.count << " " << c.maxRun;
}

TEST(GifLzw, RunLengthOutputUsesOnlyCodesTheDecoderKnows)
{
    const std::vector<uint8_t> pixels = RunPixels(300000, 16, 3);
    // With 4 bits, the end code is 16 + 1 = 17, and the output must still decode to the same
    // pixels.
    const QByteArray data = Encode(pixels, 600, 500, 4, 1);
    const std::vector<int> codes = UnpackCodes(data);
    EXPECT_EQ(codes.back(), 17);
    EXPECT_EQ(Decode(data, 600, 500), pixels);
    // Long runs of one colour need far fewer codes than pixels.
    const std::vector<uint8_t> flat(100000, 3);
    EXPECT_LT(UnpackCodes(Encode(flat, 1000, 100, 2, 1)).size(), 2000u);
}

// ---- decoder on hand-made code streams

TEST(GifLzwDecoder, StreamWithoutLeadingClearCode)
{
    CodePacker packer;
    // Code size 2: clear is 4, end is 5, and the first free entry is 6. Each Put appends a code of
    // the given bit width.
    packer.Put(1, 3); // no clear: the first code is taken as after a clear
    packer.Put(2, 3);
    packer.Put(6, 3); // "1 2" made by the previous code
    packer.Put(5, 3);
    // The 2 is the minimum code size, and the frame is 4 x 1.
    EXPECT_EQ(Decode(packer.ImageData(2), 4, 1), (std::vector<uint8_t>{1, 2, 1, 2}));
}

TEST(GifLzwDecoder, DeferredClearKeepsTwelveBitCodes)
{
    // Fill the table to 4096 with literals, go on with 12-bit codes without
    // a clear, then clear and carry on at 9 bits.
    CodePacker packer;
    std::vector<uint8_t> expected;
    // This mirrors the decoder's bookkeeping. Each literal after the first adds an entry, the
    // width grows when nextFree reaches 1 << width, the width stays at 12 at most, and the table
    // stops growing at 4096. 5000 literals are far more than the table holds.
    int width = 9;
    int nextFree = 258;
    packer.Put(256, width);
    bool first = true;
    for (int i = 0; i < 5000; ++i) {
        const int literal = (i * 7) % 256;
        packer.Put(literal, width);
        expected.push_back(static_cast<uint8_t>(literal));
        if (!first && nextFree < 4096 && ++nextFree >= (1 << width) && width < 12)
            ++width;
        first = false;
    }
    EXPECT_EQ(width, 12);
    // The clear goes in at the 12-bit width still in force; the codes after it return to 9 bits.
    packer.Put(256, 12);
    for (int i = 0; i < 10; ++i) {
        packer.Put(i, 9);
        expected.push_back(static_cast<uint8_t>(i));
    }
    packer.Put(257, 9);
    QStringList warnings;
    EXPECT_EQ(Decode(packer.ImageData(8), int(expected.size()), 1, false, &warnings), expected);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST(GifLzwDecoder, CircularTableEntryIsAnError)
{
    // Code 7 arrives while 6 is the next free code; the entry 7 then gets
    // itself as prefix.
    CodePacker packer;
    packer.Put(4, 3);
    packer.Put(1, 3);
    packer.Put(7, 3);
    packer.Put(7, 3);
    packer.Put(7, 4);
    packer.Put(7, 4);
    packer.Put(5, 4);
    try {
        // The frame is 64 x 64, so the pixel count is not what ends decoding.
        Decode(packer.ImageData(2), 64, 64);
        ADD_FAILURE() << "no error";
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), "Circular decoder table entry");
    }
}

TEST(GifLzwDecoder, MinimumCodeSizeAboveElevenIsRefused)
{
    // The bytes are a code size, a one-byte block holding 0x00, and the terminator. Code size 12
    // is refused and 11 is accepted.
    QByteArray data("\x0c\x01\x00\x00", 4);
    EXPECT_THROW(Decode(data, 2, 2), GIFException);
    data[0] = 11;
    EXPECT_NO_THROW(Decode(data, 2, 2));
}

TEST(GifLzwDecoder, DataThatStopsEarlyKeepsTheFill)
{
    const std::vector<uint8_t> pixels = RandomPixels(400, 4, 5);
    QByteArray data = Encode(pixels, 20, 20, 2);
    data.truncate(data.size() / 2); // the stream ends inside a sub-block
    QStringList warnings;
    // The last argument is the fill value; pixels never decoded keep it. Running out of data gives
    // a warning, not an exception.
    const std::vector<uint8_t> decoded = Decode(data, 20, 20, false, &warnings, 3);
    EXPECT_TRUE(warnings.contains("Premature end of data"));
    EXPECT_EQ(decoded.back(), 3);
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + 50, pixels.begin()));
}

TEST(GifLzwDecoder, DataWithoutEndCodeEndingOnAByteWarnsOfUnderrun)
{
    CodePacker packer;
    packer.Put(4, 3);
    packer.Put(1, 3);
    packer.Put(2, 3);
    packer.Put(3, 3);
    packer.Put(0, 4);
    packer.Put(1, 4);
    // After clear: code 1 adds nothing, 2 adds entry 6, and 3 adds entry 7. nextFree then reaches
    // 8 = 1 << 3, so the width grows to 4. Three 3-bit codes plus... the clear makes four of them,
    // and with three 4-bit codes that is 12 + 12 = 24 bits, exactly three bytes.
    packer.Put(2, 4); // 24 bits, no end code
    QStringList warnings;
    EXPECT_EQ(Decode(packer.ImageData(2), 6, 1, false, &warnings), (std::vector<uint8_t>{1, 2, 3, 0, 1, 2}));
    EXPECT_EQ(warnings, QStringList{"Decoder bit buffer under-run"});
}

TEST(GifLzwDecoder, StreamIsLeftAfterTheTerminatorEvenWithExtraCodes)
{
    CodePacker packer;
    packer.Put(4, 3);
    packer.Put(1, 3);
    for (int i = 0; i < 200; ++i)
        packer.Put(0, 3); // far more data than the one pixel needs
    // Two marker bytes follow the image data, so the test can see where decoding leaves the
    // stream.
    QByteArray data = packer.ImageData(2, 10) + "!;";
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    uint8_t pixel = 9;
    // The decoder needs only one pixel, yet it still reads the remaining sub-blocks through the
    // terminator, which leaves the buffer at the markers.
    TLZWDecoder::Decode(buffer, &pixel, 1, 1, false, nullptr);
    EXPECT_EQ(pixel, 1);
    EXPECT_EQ(buffer.read(2), QByteArray("!;"));
}

TEST(GifLzwDecoder, NoBlocksAtAllLeavesTheFill)
{
    // These are an empty stream, a code size alone, and a code size with an immediate terminator;
    // in each the pixels keep the fill value 7.
    for (const QByteArray& data : {QByteArray(), QByteArray("\x02", 1), QByteArray("\x02\x00", 2)}) {
        const std::vector<uint8_t> decoded = Decode(data, 3, 3, false, nullptr, 7);
        EXPECT_EQ(decoded, std::vector<uint8_t>(9, 7));
    }
}

TEST(GifLzwDecoder, RandomDataNeverCrashesOrHangs)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        QByteArray data;
        // A random code size from 0 to 11 is followed by 1 to 5 blocks of random bytes. Only
        // GIFException may escape, and the test passes when decoding returns or throws it.
        data.push_back(static_cast<char>(random() % 12));
        const int blocks = 1 + random() % 5;
        for (int b = 0; b < blocks; ++b) {
            const int n = random() % 256;
            data.push_back(static_cast<char>(n));
            for (int i = 0; i < n; ++i)
                data.push_back(static_cast<char>(random()));
        }
        try {
            Decode(data, 1 + random() % 64, 1 + random() % 64, random() % 2);
        } catch (const GIFException&) {}
    }
}

} // namespace
} // namespace morvel::gifcodec::test

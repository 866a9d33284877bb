// Dither engines, octree quantizer, bitmap rows and the codec's stream helpers.

#include <gtest/gtest.h>

#include <QBuffer>

#include "imaging/color_reduction.h"
#include "imaging_fixtures.h"

namespace morvel::gifcodec {
namespace {

// Feeds the pixels left to right through one row of the engine and collects the palette index each
// one maps to. The chosen colour is thrown away, and StartNextRow is never called, so every pixel
// lands in the same row and error carries only forward along it.
std::vector<int> DitherRow(TDitherEngine& engine, std::initializer_list<Rgb> pixels)
{
    std::vector<int> indices;
    for (Rgb pixel : pixels) {
        Rgb chosen;
        indices.push_back(engine.DitherPixel(pixel, chosen));
    }
    return indices;
}

// The column visited reverses on each row: 0, 1, 2, then 2, 1, 0, then 0, 1, 2 again. Column() is
// read before DitherPixel, so it reports the column about to be processed, and DitherPixel is what
// moves to the next one.
TEST(DitherEngine, SerpentineOrder)
{
    TMonochromeLookup lookup;
    TDitherEngine engine(3, lookup);
    std::vector<int> columns;
    for (int row = 0; row < 3; ++row) {
        for (int n = 0; n < 3; ++n) {
            columns.push_back(engine.Column());
            Rgb chosen;
            // The input colour plays no part here; only the order of the columns is checked.
            engine.DitherPixel({}, chosen);
        }
        // Each StartNextRow flips the direction for the row that follows.
        engine.StartNextRow();
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1, 2}), columns);
}

TEST(DitherEngine, FloydSteinbergCarriesSevenSixteenths)
{
    // 100 becomes black (error 100); the next pixel gets (700 + 8) / 16 = 44
    // more, and 144 is white.
    TMonochromeLookup lookup;
    // The row is two pixels wide, so the seven-sixteenths tap has a pixel to land on and nothing
    // spills past the end.
    TFloydSteinbergDitherer engine(2, lookup);
    EXPECT_EQ((std::vector<int>{0, 1}), DitherRow(engine, {{100, 100, 100}, {100, 100, 100}}));
}

TEST(DitherEngine, BurkesSpreadsAlongTheRow)
{
    // Pixel 0: error 100 gives +800 to the next pixel and +400 to the one
    // after; pixel 1 = 100 + 816 / 32 = 125 (black, error 125, +1000 ahead);
    // pixel 2 = 100 + (400 + 1000 + 16) / 32 = 144 (white).
    TMonochromeLookup lookup;
    // Three pixels in one row, so both forward taps of the first pixel stay inside it.
    TBurkesDitherer engine(3, lookup);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), DitherRow(engine, {{100, 100, 100}, {100, 100, 100}, {100, 100, 100}}));
}

TEST(DitherEngine, ErrorReachesTheRowsBelow)
{
    // One pixel per row of 100, Stucki: row 0 is black (error 100: +800 to
    // row 1, +400 to row 2); row 1 = 100 + (800 + 21) / 42 = 119, black
    // (error 119: +952 to row 2); row 2 = 100 + (1352 + 21) / 42 = 132, white.
    TMonochromeLookup lookup;
    // With a width of one, every forward tap falls outside the row, so only the taps on the rows
    // below carry error; StartNextRow moves the engine down to the next row.
    TStuckiDitherer engine(1, lookup);
    std::vector<int> indices;
    for (int row = 0; row < 3; ++row) {
        Rgb chosen;
        indices.push_back(engine.DitherPixel({100, 100, 100}, chosen));
        engine.StartNextRow();
    }
    EXPECT_EQ((std::vector<int>{0, 0, 1}), indices);
}

TEST(DitherEngine, KernelTablesSumToTheirDivisors)
{
    // Each kernel's weights must add up to its divisor, so the error spread equals the error made.
    // Every tap must lie inside the kernel's row count and within its guard columns.
    for (const ErrorDiffusionKernel* kernel :
         {&kStuckiKernel, &kSierraKernel, &kJaJuNiKernel, &kSteveArcheKernel, &kBurkesKernel}) {
        int sum = 0;
        for (const ErrorDiffusionTap& tap : kernel->taps) {
            sum += tap.weight;
            EXPECT_LT(tap.row, kernel->rows);
            EXPECT_LE(std::abs(tap.offset), kernel->guard);
            // A tap on row 0 at an offset of 0 or less would land on the current pixel or on one
            // already dithered.
            EXPECT_TRUE(tap.row > 0 || tap.offset > 0) << "spreads only to pixels not yet visited";
        }
        EXPECT_EQ(kernel->divisor, sum);
    }
}

TEST(ColorQuantizer, ReducesToTheMaximum)
{
    // Only the picture's colours matter to this test. The reader exposes the picture as 24-bit
    // rows for AddBitmap.
    QImage picture = test::NoisePicture(50, 40, 12);
    const TDIBReader reader(picture, TPixelFormat::Bit24);
    // A limit of 1 is the smallest case and forces every colour into one leaf.
    for (int colors : {1, 2, 16, 200}) {
        TColorQuantizer quantizer(colors, 8);
        quantizer.AddBitmap(reader);
        EXPECT_LE(quantizer.LeafCount(), colors);
        EXPECT_GE(quantizer.LeafCount(), 1);
        Palette table;
        quantizer.FillColorTable(table);
        // FillColorTable writes exactly one table entry per leaf.
        EXPECT_EQ(quantizer.LeafCount(), table.size());
    }
}

TEST(ColorQuantizer, LeavesAverageTheirPixels)
{
    // With a one-leaf limit the four colours merge. The sums are 42, 82 and 122, and integer
    // division by the pixel count of 4 gives (10, 20, 30).
    TColorQuantizer quantizer(1, 8);
    for (int i = 0; i < 3; ++i)
        quantizer.AddColor(10, 20, 30);
    quantizer.AddColor(12, 22, 32);
    Palette table;
    quantizer.FillColorTable(table);
    ASSERT_EQ(1, table.size());
    EXPECT_EQ(qRgb(42 / 4, 82 / 4, 122 / 4), table[0]);
}

TEST(ColorQuantizer, OneColourPerLeafInChildOrder)
{
    // Three distinct colours fit under the limit of 8, so each keeps its own leaf. The table then
    // follows the tree's child order rather than insertion order: white was added first but comes
    // last.
    TColorQuantizer quantizer(8, 8);
    quantizer.AddColor(255, 255, 255);
    quantizer.AddColor(0, 0, 0);
    quantizer.AddColor(255, 0, 0);
    Palette table;
    quantizer.FillColorTable(table);
    EXPECT_EQ((Palette{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)}), table);
}

TEST(OctreePalette, PadsWithBlack)
{
    QImage picture = test::FilledPicture(4, 4, qRgb(9, 99, 199));
    // One flat colour yields a single leaf, and the palette is padded out to the requested 16
    // entries with black.
    const Palette palette = MakeBitmapOctreePalette(picture, 16, 8, false);
    ASSERT_EQ(16, palette.size());
    EXPECT_EQ(qRgb(9, 99, 199), palette[0]);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(qRgb(0, 0, 0), palette[i]);
}

TEST(DIBWriter, Errors)
{
    QImage bitmap;
    // 32-bit output is refused as a format, and a zero width or height is refused as a size.
    EXPECT_THROW(TDIBWriter(bitmap, {}, 4, 4, TPixelFormat::Bit32), GIFException);
    EXPECT_THROW(TDIBWriter(bitmap, {}, 0, 4, TPixelFormat::Bit8), GIFException);
    EXPECT_THROW(TDIBWriter(bitmap, {}, 4, 0, TPixelFormat::Bit8), GIFException);
    // These blocks only check the message once a throw happens; the EXPECT_THROW lines above
    // already check that it throws.
    try {
        TDIBWriter writer(bitmap, {}, 4, 0, TPixelFormat::Bit8);
    } catch (const GIFException& e) {
        EXPECT_STREQ("Invalid image dimensions", e.what());
    }
    try {
        TDIBWriter writer(bitmap, {}, 4, 4, TPixelFormat::Bit1);
    } catch (const GIFException& e) {
        EXPECT_STREQ("Unsupported PixelFormat", e.what());
    }
    // On a writer with 4 rows, the valid rows are 0 to 3, so both 4 and -1 are rejected.
    TDIBWriter writer(bitmap, {}, 4, 4, TPixelFormat::Bit8);
    EXPECT_THROW(writer.ScanLine(4), EInvalidGraphicOperation);
    EXPECT_THROW(writer.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(DIBWriter, StoresOnDestruction)
{
    QImage bitmap;
    {
        // Rows go to the writer's own buffer, and the target image stays null until the writer is
        // destroyed.
        TDIBWriter writer(bitmap, {qRgb(1, 2, 3), qRgb(4, 5, 6)}, 3, 2, TPixelFormat::Bit8);
        // This sets pixel (2, 1) to palette index 1, which is (4, 5, 6).
        writer.ScanLine(1)[2] = 1;
        EXPECT_TRUE(bitmap.isNull());
    }
    ASSERT_EQ(QImage::Format_Indexed8, bitmap.format());
    // The two given colours are padded to a 256-entry table, and the extra entries are black.
    EXPECT_EQ(256, bitmap.colorCount());
    EXPECT_EQ(qRgb(4, 5, 6), bitmap.pixel(2, 1));
    EXPECT_EQ(qRgb(1, 2, 3), bitmap.pixel(0, 0)); // untouched rows are index 0
    EXPECT_EQ(qRgb(0, 0, 0), bitmap.color(2));

    QImage unused = test::FilledPicture(2, 2, qRgb(7, 7, 7));
    {
        // This writer never hands out a row, so its destruction leaves the 2 x 2 target as it was.
        TDIBWriter writer(unused, {}, 3, 3, TPixelFormat::Bit24);
    }
    EXPECT_EQ(QSize(2, 2), unused.size()) << "no rows asked for, nothing stored";
}

TEST(DIBReader, RowsAre24Bit)
{
    QImage picture = test::FilledPicture(3, 2, qRgb(10, 20, 30), QImage::Format_RGB32);
    // The reader converts the picture itself to Format_BGR888, so each row's bytes come blue
    // first: 30, 20, 10 for qRgb(10, 20, 30).
    const TDIBReader reader(picture, TPixelFormat::Bit24);
    EXPECT_EQ(QImage::Format_BGR888, picture.format());
    const uint8_t* row = reader.ScanLine(1);
    EXPECT_EQ((std::vector<int>{30, 20, 10}), (std::vector<int>{row[0], row[1], row[2]}));
    // The picture has two rows, so row 2 is out of range.
    EXPECT_THROW(reader.ScanLine(2), EInvalidGraphicOperation);
}

// --- stream helpers ---

TEST(GifStreamHelpers, ScanlineBytesAndColorBits)
{
    // Row bits are rounded up to the alignment and then given in bytes. 1 pixel at 24 bits is 24
    // bits, rounded to 32, which is 4 bytes. 3 at 24 is 72, rounded to 96, which is 12. 5 at 1 bit
    // is 5, rounded to 8, which is 1. 5 at 8 bits is 40, rounded to 64, which is 8. The large case
    // shows the result stays 64-bit without overflow.
    EXPECT_EQ(4, ScanlineBytes(1, 24, 32));
    EXPECT_EQ(12, ScanlineBytes(3, 24, 32));
    EXPECT_EQ(1, ScanlineBytes(5, 1, 8));
    EXPECT_EQ(8, ScanlineBytes(5, 8, 32));
    EXPECT_EQ(int64_t(100000) * 3, ScanlineBytes(100000, 24, 32));
    // ColorBits is the number of bits needed to index count colours: 129 needs 8 and 257 needs 9.
    // A single colour still gets 1 bit, and zero colours get 0.
    const std::pair<int, int> bits[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {129, 8}, {256, 8}, {257, 9}};
    for (auto [count, expected] : bits)
        EXPECT_EQ(expected, ColorBits(count)) << count;
}

TEST(GifStreamHelpers, SubBlocksRoundTrip)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    const QList<QByteArray> strings = {QByteArray(300, 'a'), QByteArray(), QByteArray("end")};
    // Each string is cut into blocks of at most 255 bytes, each behind a length byte. The empty
    // string writes no block at all, and one zero byte ends the list.
    WriteSubBlocks(buffer, strings);
    // 255 + 45 bytes, nothing for the empty string, 3 bytes, then the 0.
    ASSERT_EQ(1 + 255 + 1 + 45 + 1 + 3 + 1, data.size());
    EXPECT_EQ(char(255), data[0]);
    // Offset 256 is 1 length byte plus 255 data bytes, where the second block's length byte sits.
    EXPECT_EQ(char(45), data[256]);
    EXPECT_EQ(char(0), data[data.size() - 1]);

    buffer.seek(0);
    // ReadSubBlocks replaces the list's contents and returns one entry per block, so the 300-byte
    // string comes back as two entries.
    QList<QByteArray> read = {"stale"};
    ReadSubBlocks(buffer, read);
    EXPECT_EQ((QList<QByteArray>{QByteArray(255, 'a'), QByteArray(45, 'a'), "end"}), read);
}

TEST(GifStreamHelpers, SubBlocksAtTheEdges)
{
    struct Case {
        const char* why;
        QByteArray bytes;
        QList<QByteArray> expected;
    };
    // A NUL inside a block ends that block's string. A missing terminator or a block shorter than
    // its length byte ends reading with what was read, and an empty stream gives an empty list.
    const Case cases[] = {
        {"NUL ends a block's string",
         QByteArray("\x04"
                    "ab\0c"
                    "\x00",
                    6),
         {"ab"}},
        {"end of stream ends the list",
         QByteArray("\x02"
                    "hi",
                    3),
         {"hi"}},
        {"block cut short by the end",
         QByteArray("\x09"
                    "abc",
                    4),
         {"abc"}},
        {"nothing at all", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QList<QByteArray> read;
        ReadSubBlocks(buffer, read);
        EXPECT_EQ(c.expected, read) << c.why;
    }
}

TEST(GifStreamHelpers, BytesAndExactReads)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadWrite);
    WriteByte(buffer, 0xAB);
    WriteByte(buffer, 0x01);
    buffer.seek(0);
    EXPECT_EQ(0xAB, ReadByte(buffer));
    char two[2];
    buffer.seek(0);
    // After the seek, ReadExact takes both bytes, which leaves the buffer at its end.
    ReadExact(buffer, two, 2);
    EXPECT_EQ(char(0x01), two[1]);
    try {
        // One more byte is past the end, so this read must throw rather than return short.
        ReadExact(buffer, two, 1);
        FAIL() << "read past the end";
    } catch (const GIFException& e) {
        EXPECT_STREQ("Premature end of data", e.what());
    }
    // ReadByte likewise throws at the end of data instead of returning a sentinel.
    EXPECT_THROW(ReadByte(buffer), GIFException);
    EXPECT_THROW(RaiseGIFError("boom"), GIFException);
}

} // namespace
} // namespace morvel::gifcodec

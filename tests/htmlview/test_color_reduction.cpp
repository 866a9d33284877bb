/*
 * Exercises colour reduction for the viewer: the screen palettes built by MakeScreenInfo,
 * QuantizeBitmap under each palette and dither choice, the fast colour lookup, the octree palette,
 * QuantizeForScreen, DIB header sizes and the pixel-format change. Small helpers build solid and
 * gradient RGB32 pictures and read back the palette indices of a result. Most tests pass an 8-bit
 * TScreenInfo, because only that depth carries a palette. AllZero is how the tests recognise a
 * result that was sized and given a colour table but had no pixels written.
 */
#include "htmlview/images/viewer_color_lookup.h"
#include "htmlview/images/viewer_color_reduction.h"
#include "htmlview/images/viewer_dither.h"
#include "htmlview/images/viewer_errors.h"
#include "htmlview/images/viewer_octree.h"

#include <gtest/gtest.h>
#include <set>

using namespace morvel::htmlview;

namespace {

// An RGB32 picture filled with one colour.
QImage Uniform(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Red rises along X and green down Y, while blue stays at 128. std::max(1, ...) avoids a division
// by zero for a 1-wide or 1-high picture, where that channel stays 0.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, width - 1), y * 255 / std::max(1, height - 1), 128));
    return image;
}

// The set of palette indices used. This only has meaning for an indexed result.
std::set<int> IndicesOf(const QImage& image)
{
    std::set<int> indices;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            indices.insert(image.pixelIndex(x, y));
    return indices;
}

// True when every pixel has index 0, which is how the tests detect a result whose pixels were
// never written.
bool AllZero(const QImage& image)
{
    return IndicesOf(image) == std::set<int>{0};
}

} // namespace

TEST(ViewerPalette, EightBitScreenHoldsCubeAndGreysBetweenTheStaticColours)
{
    const TScreenInfo screen = MakeScreenInfo(8);
    ASSERT_EQ(screen.Palette.size(), 256u);
    const TPalette& stock = StockDefaultPalette();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(screen.Palette[size_t(i)], stock[size_t(i)]);
        EXPECT_EQ(screen.Palette[size_t(246 + i)], stock[size_t(10 + i)]);
    }
    const int levels[] = {55, 115, 165, 205, 235, 255};
    const std::set<int> levelSet(std::begin(levels), std::end(levels));
    for (int i = 10; i < 225; ++i) {
        const QRgb c = screen.Palette[size_t(i)];
        EXPECT_TRUE(levelSet.count(qRed(c)) && levelSet.count(qGreen(c)) && levelSet.count(qBlue(c))) << i;
        // No cube slot is pure white, which leaves 6*6*6 - 1 = 215 cube colours for slots 10..224.
        EXPECT_NE(c & 0xFFFFFF, 0xFFFFFFu) << i;
    }
    EXPECT_EQ(screen.Palette[10], qRgb(55, 55, 55));
    // None of the 21 greys in slots 225..245 falls on a cube level, so they add shades the cube
    // lacks.
    for (int i = 225; i < 246; ++i) {
        const QRgb c = screen.Palette[size_t(i)];
        EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << i;
        EXPECT_FALSE(levelSet.count(qRed(c))) << i;
    }
    EXPECT_EQ(screen.Palette[225], qRgb(135, 135, 135));
    EXPECT_EQ(screen.Palette[245], qRgb(250, 250, 250));
}

// Depths of 1 and 4 round to 4, and depths of 15 and up round to 24. Only 8 bits gets a palette.
TEST(ViewerPalette, ScreenDepths)
{
    struct Case {
        int Bits;
        int Rounded;
        bool Palette;
    };
    // clang-format off
    const Case cases[] = {{1, 4, false}, {4, 4, false}, {8, 8, true}, {15, 24, false}, {16, 24, false},
                          {24, 24, false}, {32, 24, false}};
    // clang-format on
    for (const Case& c : cases) {
        const TScreenInfo screen = MakeScreenInfo(c.Bits);
        EXPECT_EQ(screen.ColorBits, c.Rounded) << c.Bits;
        EXPECT_EQ(!screen.Palette.empty(), c.Palette) << c.Bits;
    }
}

// qpNone returns a true-colour RGB888 copy. The numbers 2 and 9 name no palette: they give an
// indexed picture of the right size with an empty colour table.
TEST(ColorReduction, PaletteChoices)
{
    const TScreenInfo eight = MakeScreenInfo(8);
    const QImage picture = Gradient(17, 9);
    struct Case {
        int Palette;
        QImage::Format Format;
        int Colors;
    };
    // clang-format off
    const Case cases[] = {
        {qpNone,   QImage::Format_RGB888,   0},
        {qpStock,  QImage::Format_Indexed8, 20},
        {2,        QImage::Format_Indexed8, 0},    // no such palette: sized, empty
        {qpCube,   QImage::Format_Indexed8, 216},
        {qpViewer, QImage::Format_Indexed8, 256},
        {qpOctree, QImage::Format_Indexed8, 256},
        {9,        QImage::Format_Indexed8, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QImage result = QuantizeBitmap(picture, c.Palette, qdFloydSteinberg, eight);
        EXPECT_EQ(result.size(), picture.size()) << c.Palette;
        EXPECT_EQ(result.format(), c.Format) << c.Palette;
        EXPECT_EQ(result.colorCount(), c.Colors) << c.Palette;
    }
    // With no such palette, no pixel is written either.
    EXPECT_TRUE(AllZero(QuantizeBitmap(picture, 2, qdNearest, eight)));
    // With qpNone, even the unknown dither 77 copies the pixels unchanged.
    EXPECT_EQ(QuantizeBitmap(picture, qpNone, 77, eight).pixel(16, 8), picture.pixel(16, 8));
}

// An unknown dither (2) still gets the 216-entry cube table, but every pixel index stays 0.
TEST(ColorReduction, UnknownDitherKeepsThePaletteButWritesNoPixels)
{
    const QImage result = QuantizeBitmap(Gradient(5, 5), qpCube, 2, MakeScreenInfo(8));
    EXPECT_EQ(result.colorCount(), 216);
    EXPECT_TRUE(AllZero(result));
}

// A 24-bit screen has no palette, so the viewer palette it lends is empty and no pixel is written.
TEST(ColorReduction, ViewerPaletteOnATrueColourScreenIsEmpty)
{
    const QImage result = QuantizeBitmap(Gradient(5, 5), qpViewer, qdFloydSteinberg, MakeScreenInfo(24));
    EXPECT_EQ(result.colorCount(), 0);
    EXPECT_TRUE(AllZero(result));
}

// No screen is passed here. White maps to 215, the last cube entry. Grey 48 maps to 43 = 36 + 6 +
// 1, which is level 1 in each channel if the index is 36r + 6g + b. Greys 25 and 0 stay at level
// 0.
TEST(ColorReduction, CubeLookup)
{
    struct Case {
        int Grey;
        int Index;
    };
    const Case cases[] = {{255, 215}, {25, 0}, {48, 43}, {0, 0}};
    for (const Case& c : cases) {
        const QImage result = QuantizeBitmap(Uniform(1, 1, qRgb(c.Grey, c.Grey, c.Grey)), qpCube, qdNearest);
        EXPECT_EQ(result.pixelIndex(0, 0), c.Index) << c.Grey;
    }
}

// The colour is already in the palette, so there is no error to spread and every pixel keeps index
// 100.
TEST(ColorReduction, OneColourPictureDithersToOneIndex)
{
    const TScreenInfo eight = MakeScreenInfo(8);
    const QRgb colour = eight.Palette[100];
    const QImage result = QuantizeBitmap(Uniform(9, 7, colour), qpViewer, qdFloydSteinberg, eight);
    EXPECT_EQ(IndicesOf(result), std::set<int>{100});
}

TEST(ColorReduction, FloydSteinbergSpreadsErrorsAheadSerpentine)
{
    // Grey 100 onto black and white, worked by hand from the engine's rule:
    // row 0 left to right 0 1 0; row 1 right to left 0 1 0.
    TScreenInfo blackWhite;
    // A two-colour palette on an 8-bit screen, so the viewer palette is exactly black and white.
    blackWhite.ColorBits = 8;
    blackWhite.Palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const QImage result = QuantizeBitmap(Uniform(3, 2, qRgb(100, 100, 100)), qpViewer, qdFloydSteinberg, blackWhite);
    const int expected[2][3] = {{0, 1, 0}, {0, 1, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(result.pixelIndex(x, y), expected[y][x]) << x << "," << y;
    // Without dithering, grey 100 is nearer black, so every pixel gets index 0.
    EXPECT_TRUE(AllZero(QuantizeBitmap(Uniform(3, 2, qRgb(100, 100, 100)), qpViewer, qdNearest, blackWhite)));
}

TEST(ColorReduction, FastLookupReturnsTheFirstOfDuplicateColours)
{
    // Red appears at both index 1 and index 2.
    TFastColorLookup lookup({qRgb(9, 9, 9), qRgb(200, 0, 0), qRgb(200, 0, 0), qRgb(0, 0, 200)});
    uint8_t r, g, b;
    // Lookup returns 1, the first of the duplicates, for an exact match and for a near one. It
    // also writes the matched colour to r, g and b.
    EXPECT_EQ(lookup.MapColor(200, 0, 0, r, g, b), 1);
    EXPECT_EQ(lookup.MapColor(190, 10, 0, r, g, b), 1);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(lookup.MapColor(0, 0, 190, r, g, b), 3);
}

TEST(ColorReduction, OctreePaletteIsFramedByTheStaticColours)
{
    // The 236 octree colours sit between 10 stock colours on each side, which makes 256.
    const TPalette palette = MakeBitmapOctreePalette(Gradient(64, 64), 236, 8, true);
    ASSERT_EQ(palette.size(), 256u);
    const TPalette& stock = StockDefaultPalette();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(palette[size_t(i)], stock[size_t(i)]);
        EXPECT_EQ(palette[size_t(246 + i)], stock[size_t(10 + i)]);
    }
    TColorQuantizer quantizer(8, 8);
    const TDIBReader reader(Gradient(32, 32));
    quantizer.AddBitmap(reader);
    // The quantizer's leaf count stays within 8, and the colour table has one entry per leaf.
    EXPECT_LE(quantizer.LeafCount(), 8);
    EXPECT_EQ(int(quantizer.FillColorTable().size()), quantizer.LeafCount());
}

TEST(ColorReduction, QuantizeForScreen)
{
    const TScreenInfo four = MakeScreenInfo(4);
    const TScreenInfo eight = MakeScreenInfo(8);
    // A null picture gives a null result.
    EXPECT_TRUE(QuantizeForScreen(QImage(), eight).isNull());
    const QImage picture = Gradient(12, 12);
    const QImage onFour = QuantizeForScreen(picture, four);
    // A 4-bit screen still gets an indexed result, coloured only from the 20 static colours.
    EXPECT_EQ(onFour.colorCount(), 20); // the 20 static colours
    EXPECT_LT(*IndicesOf(onFour).rbegin(), 20);
    const QImage onEight = QuantizeForScreen(picture, eight);
    // On an 8-bit screen the result's colour table is the screen palette, in the same order.
    EXPECT_EQ(onEight.colorTable(), QList<QRgb>(eight.Palette.begin(), eight.Palette.end()));
    // Already in the screen's format: an unchanged copy.
    EXPECT_EQ(QuantizeForScreen(onEight, eight), onEight);
}

TEST(ColorReduction, DibHeaders)
{
    const QImage picture = Gradient(5, 3);
    TBitmapInfoHeader header;
    MakeDIBHeader(picture, header, TPixelFormat::pf24bit);
    EXPECT_EQ(header.biBitCount, 24);
    // At 24 bits a row of 5 pixels is 15 bytes, padded to 16. Three rows give 48.
    EXPECT_EQ(header.biSizeImage, 16 * 3);
    int headerSize = 0;
    int64_t imageSize = 0;
    DIBSizes(picture, TPixelFormat::pf8bit, headerSize, imageSize);
    // The 8-bit header is 40 bytes plus a 256-entry table of 4 bytes each. A 5-byte row pads to 8,
    // giving 24.
    EXPECT_EQ(headerSize, 40 + 4 * 256);
    EXPECT_EQ(imageSize, 8 * 3);
    DIBSizes(picture, TPixelFormat::pf1bit, headerSize, imageSize);
    // The 1-bit header is 40 + 2*4. A row of 5 bits pads to 4 bytes, giving 12.
    EXPECT_EQ(headerSize, 48);
    EXPECT_EQ(imageSize, 4 * 3);
    // A 16-bit format is refused with a GIFException.
    EXPECT_THROW(MakeDIBHeader(picture, header, TPixelFormat::pf16bit), GIFException);
    try {
        MakeDIBHeader(QImage(), header, TPixelFormat::pf8bit);
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
    QImage eightBit(2, 2, QImage::Format_Indexed8);
    TDIBWriter writer(eightBit);
    // ScanLine(2) on a 2-row picture is out of range and throws.
    EXPECT_THROW(writer.ScanLine(2), EInvalidGraphicOperation);
}

// Changing to 8 bits and back keeps the picture's size, and asking for 24 bits gives RGB888.
TEST(ColorReduction, SetPixelFormat8SafeKeepsTheSize)
{
    QImage picture = Gradient(6, 4);
    SetPixelFormat8Safe(picture, TPixelFormat::pf8bit);
    EXPECT_EQ(picture.format(), QImage::Format_Indexed8);
    EXPECT_EQ(picture.size(), QSize(6, 4));
    SetPixelFormat8Safe(picture, TPixelFormat::pf24bit);
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
}

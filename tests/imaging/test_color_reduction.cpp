// ConvertToPaletteBitmap over every reduction method and dither engine.

#include <gtest/gtest.h>

#include <set>

#include "imaging/color_reduction.h"
#include "imaging_fixtures.h"

namespace morvel::gifcodec {
namespace {

using test::FilledPicture;
using test::NoisePicture;

// All seven dither engines, nearest colour included, are tried with every reduction method.
constexpr DitherMethod kDitherMethods[] = {
    DitherMethod::Nearest, DitherMethod::FloydSteinberg, DitherMethod::Stucki, DitherMethod::Sierra,
    DitherMethod::JaJuNi,  DitherMethod::SteveArche,     DitherMethod::Burkes};

// Every index in a result must be below paletteSize.
struct MethodCase {
    ReductionMethod method;
    int paletteSize;
    // Empty for the octree cases, which build their palette from the picture.
    Palette palette; // for exact-colour pictures (and method 9)
};

// Passed to every call; only CallerPalette is expected to draw its four colours from it.
const Palette kCallerPalette = {qRgb(10, 200, 30), qRgb(250, 250, 0), qRgb(0, 0, 0), qRgb(120, 40, 220)};

// Methods whose palette is known beforehand, each with its colour count and that palette.
std::vector<MethodCase> FixedPaletteMethods()
{
    return {
        {ReductionMethod::StockPalette, 20, StockPalette()},
        {ReductionMethod::Halftone, 256, MakeHalftonePalette()},
        {ReductionMethod::FourGrays, 4, MakeFourGrayPalette()},
        {ReductionMethod::BlackWhite, 2, MakeBlackWhitePalette()},
        {ReductionMethod::GrayScale, 256, MakeGrayPalette()},
        {ReductionMethod::ColorCube, 216, MakeCubePalette()},
        {ReductionMethod::CallerPalette, 4, kCallerPalette},
    };
}

// A picture made only of the given colours, each in a distinct 5-5-5 cell.
QImage PictureOf(const Palette& colors, int width, int height)
{
    // Pixel (x, y) takes colour (x*7 + y*3) mod count, so neighbours differ. With 4 colours, (0,0)
    // takes colour 0 and (1,0) colour 3.
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colors[(x * 7 + y * 3) % colors.size()]);
    return image;
}

// Palette colours whose 5-5-5 cells no earlier entry claimed: the ones a
// picture gets back unchanged.
Palette DistinctCellColors(const Palette& palette)
{
    // The key packs the top five bits of blue, green and red into 15 bits. insert reports false
    // for a cell already taken, so a later entry sharing that cell is dropped.
    std::set<int> cells;
    Palette out;
    for (QRgb c : palette)
        if (cells.insert((qBlue(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qRed(c) >> 3)).second)
            out.append(c);
    return out;
}

// Reads one byte per pixel straight from the scan lines, so it fits only Format_Indexed8 results.
int MaxIndex(const QImage& image)
{
    int max = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            max = std::max(max, int(image.constScanLine(y)[x]));
    return max;
}

TEST(ConvertToPaletteBitmap, EveryMethodAndEngineStaysInsideItsPalette)
{
    std::vector<MethodCase> methods = FixedPaletteMethods();
    // Palette bits 3 allow at most 2^3 = 8 colours.
    methods.push_back({ReductionMethod::Octree, 8, {}}); // PaletteBits 3
    methods.push_back({ReductionMethod::OctreeWithSystemColors, 256, {}});
    for (const MethodCase& m : methods)
        for (DitherMethod dither : kDitherMethods) {
            SCOPED_TRACE(testing::Message() << "method " << int(m.method) << " dither " << int(dither));
            // The source is RGB32 and not const; the call converts it in place, as the last check
            // of the loop shows.
            QImage source = NoisePicture(23, 9, 3, QImage::Format_RGB32);
            const QImage result = ConvertToPaletteBitmap(source, m.method, dither, kCallerPalette, 3);
            ASSERT_EQ(QImage::Format_Indexed8, result.format());
            EXPECT_EQ(QSize(23, 9), result.size());
            // The colour table always has 256 entries however few are used, so MaxIndex checks the
            // indices actually used instead.
            EXPECT_EQ(256, result.colorCount());
            EXPECT_LT(MaxIndex(result), m.paletteSize);
            EXPECT_EQ(QImage::Format_BGR888, source.format()) << "the source is read as 24-bit";
        }
}

TEST(ConvertToPaletteBitmap, ExactColoursKeepTheirColours)
{
    for (const MethodCase& m : FixedPaletteMethods()) {
        const Palette colors = DistinctCellColors(m.palette);
        for (DitherMethod dither : kDitherMethods) {
            SCOPED_TRACE(testing::Message() << "method " << int(m.method) << " dither " << int(dither));
            QImage source = PictureOf(colors, 17, 11);
            // expected is taken before the call, which may convert source in place. A QImage copy
            // shares data only until one side is written, so expected keeps the original pixels.
            const QImage expected = source;
            const QImage result = ConvertToPaletteBitmap(source, m.method, dither, kCallerPalette, 8);
            // The indexed result is converted back to 24-bit, so colours are compared, not
            // indices.
            EXPECT_EQ(expected, result.convertToFormat(QImage::Format_BGR888));
        }
    }
}

TEST(ConvertToPaletteBitmap, AKeptBitmapGivesTheSameResultAndStaysAsItIs)
{
    // 24- and 32-bit pictures reduced by a look-up of their own are read
    // where they lie; the rest go through a copy. Either way the indices are
    // those of the converting call, and the caller's picture is untouched.
    std::vector<MethodCase> methods = FixedPaletteMethods();
    methods.push_back({ReductionMethod::Octree, 8, {}});
    for (QImage::Format format :
         {QImage::Format_BGR888, QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_ARGB32})
        for (const MethodCase& m : methods)
            for (DitherMethod dither : {DitherMethod::Nearest, DitherMethod::FloydSteinberg}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << int(format) << " method " << int(m.method) << " dither " << int(dither));
                const QImage kept = NoisePicture(37, 13, 6, format);
                // before is a deep copy, so any write into kept's pixels would show as a
                // difference.
                const QImage before = kept.copy();
                QImage converted = kept.copy();
                // converted is a separate copy that this call may convert. kept is const, so the
                // next call has to read it as it stands.
                const QImage expected = ConvertToPaletteBitmap(converted, m.method, dither, kCallerPalette, 3);
                EXPECT_EQ(expected, ConvertToPaletteBitmap(kept, m.method, dither, kCallerPalette, 3));
                EXPECT_EQ(before, kept);
                EXPECT_EQ(format, kept.format());
            }
}

TEST(ConvertToPaletteBitmap, OctreeKeepsPicturesWithFewColours)
{
    // Ten colours, each in its own 5-5-5 cell and away from the system
    // colours' cells.
    Palette colors;
    // Colour i is (20+20i, 230-20i, 60+8i). Red and green move by 20, more than a cell's width of
    // 8, so each colour lands in its own cell: i = 0 gives (20,230,60) and i = 9 gives
    // (200,50,132).
    for (int i = 0; i < 10; ++i)
        colors.append(qRgb(20 + 20 * i, 230 - 20 * i, 60 + 8 * i));
    for (ReductionMethod method : {ReductionMethod::Octree, ReductionMethod::OctreeWithSystemColors})
        for (DitherMethod dither : kDitherMethods) {
            QImage source = PictureOf(colors, 13, 12);
            const QImage expected = source;
            // Palette bits 4 allow 16 colours, room for all ten, so each should come back exactly.
            const QImage result = ConvertToPaletteBitmap(source, method, dither, {}, 4);
            EXPECT_EQ(expected, result.convertToFormat(QImage::Format_BGR888)) << int(method) << " " << int(dither);
        }
}

TEST(ConvertToPaletteBitmap, SystemColoursFrameTheOctree)
{
    QImage source = NoisePicture(40, 30, 8);
    const QImage result =
        ConvertToPaletteBitmap(source, ReductionMethod::OctreeWithSystemColors, DitherMethod::Nearest);
    const Palette stock = StockPalette();
    const QList<QRgb> table = result.colorTable();
    ASSERT_EQ(256, table.size());
    // The first ten stock colours open the table, and the last ten stock colours fill entries 246
    // to 255.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(stock[i], table[i]);
        EXPECT_EQ(stock[10 + i], table[246 + i]);
    }
}

TEST(ConvertToPaletteBitmap, PaletteBitsAreClamped)
{
    struct Case {
        int bits;
        int colors;
    };
    // Bits below 1 act as 1 and bits above 8 as 8. So 0 and -5 both allow only indices 0 and 1,
    // and 20 allows all 256.
    for (Case c : {Case{0, 2}, Case{-5, 2}, Case{1, 2}, Case{2, 4}, Case{20, 256}}) {
        QImage source = NoisePicture(64, 64, 4);
        const QImage result =
            ConvertToPaletteBitmap(source, ReductionMethod::Octree, DitherMethod::Nearest, {}, c.bits);
        ASSERT_FALSE(result.isNull()) << c.bits;
        EXPECT_LT(MaxIndex(result), c.colors) << c.bits;
    }
}

TEST(ConvertToPaletteBitmap, MethodNoneCopiesAs24Bit)
{
    QImage source = NoisePicture(5, 4, 2, QImage::Format_RGB32);
    const QImage original = source;
    // The dither value 99 is out of range, yet method None still returns a 24-bit copy rather than
    // an empty bitmap.
    const QImage result = ConvertToPaletteBitmap(source, ReductionMethod::None, DitherMethod(99));
    EXPECT_EQ(QImage::Format_BGR888, result.format());
    EXPECT_EQ(original.convertToFormat(QImage::Format_BGR888), result);
}

TEST(ConvertToPaletteBitmap, UnknownChoicesGiveAnEmptyBitmap)
{
    struct Case {
        const char* why;
        ReductionMethod method;
        DitherMethod dither;
        Palette palette;
    };
    // An out-of-range choice, or a caller palette with no colours, gives a null image rather than
    // an exception. The source is converted to 24-bit all the same.
    const Case cases[] = {
        {"method past the last", ReductionMethod(10), DitherMethod::Nearest, {}},
        {"dither past the last", ReductionMethod::GrayScale, DitherMethod(7), {}},
        {"caller palette without colours", ReductionMethod::CallerPalette, DitherMethod::Nearest, {}},
    };
    for (const Case& c : cases) {
        QImage source = NoisePicture(4, 4, 1, QImage::Format_RGB32);
        EXPECT_TRUE(ConvertToPaletteBitmap(source, c.method, c.dither, c.palette).isNull()) << c.why;
        EXPECT_EQ(QImage::Format_BGR888, source.format()) << c.why;
    }
}

TEST(ConvertToPaletteBitmap, OnePixel)
{
    QImage source = FilledPicture(1, 1, qRgb(200, 10, 10));
    // A single pixel leaves Floyd-Steinberg no neighbour to pass its error to, so the cube entry
    // alone decides. Red 200 is level 3, and 3 x 51 = 153; green and blue 10 fall to level 0.
    const QImage result = ConvertToPaletteBitmap(source, ReductionMethod::ColorCube, DitherMethod::FloydSteinberg);
    ASSERT_EQ(QSize(1, 1), result.size());
    // The cube's levels are (v + 3) div 51: 200 is still level 3.
    EXPECT_EQ(qRgb(153, 0, 0), result.pixel(0, 0));
}

TEST(ConvertToPaletteBitmap, EmptyPictureIsAnError)
{
    // A null picture throws GIFException instead of giving a null result, unlike the unknown
    // choices above.
    QImage source;
    EXPECT_THROW(ConvertToPaletteBitmap(source, ReductionMethod::GrayScale, DitherMethod::Nearest), GIFException);
}

TEST(ConvertToPaletteBitmap, ErrorDiffusionKeepsTheAverage)
{
    // Mid grey through black and white: every spreading engine lights about
    // half the pixels; the nearest colour lights none.
    for (DitherMethod dither : kDitherMethods) {
        QImage source = FilledPicture(64, 64, qRgb(100, 100, 100));
        const QImage result = ConvertToPaletteBitmap(source, ReductionMethod::BlackWhite, dither);
        int white = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                white += result.constScanLine(y)[x];
        // 64 x 64 = 4096 pixels. Grey 100 should light about 100/255, roughly 0.39, of them,
        // within 0.03.
        const double share = white / 4096.0;
        if (dither == DitherMethod::Nearest)
            EXPECT_EQ(0, white);
        else
            EXPECT_NEAR(100.0 / 255.0, share, 0.03) << int(dither);
    }
}

} // namespace
} // namespace morvel::gifcodec

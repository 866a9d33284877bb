// Colour look-ups and the fixed palettes.

#include <gtest/gtest.h>

#include "imaging/color_reduction.h"

namespace morvel::gifcodec {
namespace {

// One MapColor expectation: the colour given, the index expected back, and the colour expected in
// the chosen output.
struct LookupCase {
    const char* why;
    Rgb color;
    int index;
    Rgb chosen;
};

void ExpectLookups(TColorLookup& lookup, std::initializer_list<LookupCase> cases)
{
    for (const LookupCase& c : cases) {
        // The trace tags any failure with the case's description.
        SCOPED_TRACE(c.why);
        Rgb chosen;
        EXPECT_EQ(c.index, lookup.MapColor(c.color, chosen));
        EXPECT_EQ(c.chosen, chosen);
    }
}

TEST(ColorLookup, Cube)
{
    // The cube uses six levels per channel (0, 51, ..., 255), and the index is 36 r + 6 g + b. 48
    // lies nearer 51 than 0, so it gives 36 + 6 + 1 = 43. 25 lies below the midpoint 25.5, so it
    // gives level 0.
    TNetscapeColorLookup cube;
    EXPECT_EQ(216, cube.Colors());
    ExpectLookups(cube, {
                            {"white is the last entry", {255, 255, 255}, 215, {255, 255, 255}},
                            {"25 rounds down", {25, 25, 25}, 0, {0, 0, 0}},
                            {"48 reaches level 1", {48, 48, 48}, 43, {51, 51, 51}},
                            {"red slowest", {255, 0, 0}, 180, {255, 0, 0}},
                            {"blue fastest", {0, 0, 255}, 5, {0, 0, 255}},
                        });
    // Index and palette agree.
    const Palette palette = MakeCubePalette();
    // Every cube palette entry must map back to its own index.
    for (int i = 0; i < 216; ++i) {
        const QRgb c = palette[i];
        Rgb chosen;
        EXPECT_EQ(i, cube.MapColor({uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))}, chosen));
    }
}

TEST(ColorLookup, GreyAndMonochrome)
{
    TGrayScaleLookup grey;
    EXPECT_EQ(256, grey.Colors());
    ExpectLookups(grey, {
                            {"white", {255, 255, 255}, 255, {255, 255, 255}},
                            {"weights 77/150/29", {100, 50, 10}, (77 * 100 + 150 * 50 + 29 * 10) >> 8, {60, 60, 60}},
                        });
    TMonochromeLookup mono;
    EXPECT_EQ(2, mono.Colors());
    // 77 + 150 + 29 = 256: a grey g weighs 256 g; 127 x 256 = 32512 is the
    // last black value.
    ExpectLookups(mono, {
                            {"just below the threshold", {127, 127, 127}, 0, {0, 0, 0}},
                            {"at the threshold", {127, 127, 128}, 1, {255, 255, 255}},
                            {"pure green is light", {0, 255, 0}, 1, {255, 255, 255}},
                            {"pure blue is dark", {0, 0, 255}, 0, {0, 0, 0}},
                        });
}

TEST(ColorLookup, FastNearestWithCache)
{
    // Entry 3 repeats entry 1.
    const Palette palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(100, 100, 100)};
    TFastColorLookup lookup(palette);
    EXPECT_EQ(5, lookup.Colors());
    // (90, 110, 95) is 10 + 10 + 5 = 25 from grey and 295 from black. (50, 50, 50) is 150 from
    // both black and grey, so the lower index 0 wins.
    ExpectLookups(lookup, {
                              {"duplicate colours: the first", {255, 0, 0}, 1, {255, 0, 0}},
                              {"nearest by city-block distance", {90, 110, 95}, 4, {100, 100, 100}},
                              {"ties keep the first", {50, 50, 50}, 0, {0, 0, 0}},
                          });
    // The 5-5-5 cell of (90, 110, 95) now answers 4 for every colour in it.
    ExpectLookups(lookup, {{"cached cell", {94, 111, 88}, 4, {100, 100, 100}}});
    // A palette colour claims its cell before any search: (2, 1, 3) shares
    // black's cell.
    ExpectLookups(lookup, {{"claimed cell", {7, 7, 7}, 0, {0, 0, 0}}});
}

TEST(ColorLookup, FastReadsAtMost256Entries)
{
    // Only the first 256 entries are read, and an empty palette gives zero colours.
    Palette palette(300, qRgb(1, 2, 3));
    EXPECT_EQ(256, TFastColorLookup(palette).Colors());
    EXPECT_EQ(0, TFastColorLookup(Palette{}).Colors());
}

TEST(Palettes, FixedTables)
{
    struct Case {
        const char* why;
        Palette palette;
        int size;
        std::vector<std::pair<int, QRgb>> entries;
    };
    // Each palette is checked for size and a few sample entries. The cube entry 36 x 2 + 6 x 3 + 4
    // = 94 has levels 2, 3 and 4, which are 102, 153 and 204.
    const Case cases[] = {
        {"stock", StockPalette(), 20, {{0, qRgb(0, 0, 0)}, {7, qRgb(192, 192, 192)}, {19, qRgb(255, 255, 255)}}},
        {"cube",
         MakeCubePalette(),
         216,
         {{0, qRgb(0, 0, 0)}, {43, qRgb(51, 51, 51)}, {36 * 2 + 6 * 3 + 4, qRgb(102, 153, 204)}}},
        {"greys", MakeGrayPalette(), 256, {{0, qRgb(0, 0, 0)}, {77, qRgb(77, 77, 77)}, {255, qRgb(255, 255, 255)}}},
        {"black and white", MakeBlackWhitePalette(), 2, {{0, qRgb(0, 0, 0)}, {1, qRgb(255, 255, 255)}}},
        {"four greys",
         MakeFourGrayPalette(),
         4,
         {{0, qRgb(0, 0, 0)}, {1, qRgb(128, 128, 128)}, {2, qRgb(192, 192, 192)}, {3, qRgb(255, 255, 255)}}},
        {"halftone",
         MakeHalftonePalette(),
         256,
         {{0, qRgb(0, 0, 0)}, {10, qRgb(0, 0, 0)}, {225, qRgb(255, 255, 255)}, {255, qRgb(255, 255, 255)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(c.size, c.palette.size());
        for (auto [index, color] : c.entries)
            EXPECT_EQ(color, c.palette[index]) << index;
    }
    const Palette stock = StockPalette();
    const Palette halftone = MakeHalftonePalette();
    // The halftone palette begins with the stock palette's first ten colours and ends, at 246 to
    // 255, with its last ten.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(stock[i], halftone[i]);
        EXPECT_EQ(stock[10 + i], halftone[246 + i]);
    }
}

} // namespace
} // namespace morvel::gifcodec

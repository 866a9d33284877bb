/*
 * Builds the colour tables the GIF codec offers. Fixed tables (stock, halftone, colour cube, grey
 * ramps) come from constant tables or loops. Adaptive tables come from an octree quantizer fed
 * with a bitmap, optionally framed by the twenty stock colours to make 256 entries.
 */
#include "imaging/palettes.h"

#include <algorithm>

#include "imaging/color_quantizer.h"

namespace morvel::gifcodec {

namespace {

struct Entry {
    uint8_t red, green, blue;
};

// clang-format off
// The system's stock default palette: its first ten and last ten colours
// are the static colours of every system palette.
constexpr Entry kStockColors[20] = {
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00}, {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0}, {0xC0, 0xDC, 0xC0}, {0xA6, 0xCA, 0xF0},
    {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4}, {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00}, {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
};
// clang-format on

// The halftone palette of a true-colour screen: the first ten static
// colours, the 216-colour cube (red slowest), twenty greys between the
// cube's greys (k x 255 / 21 rounded, k = 1..20), the last ten static colours.
constexpr std::array<Entry, 256> MakeHalftoneTable()
{
    // Filled in order as 10 + 216 + 20 + 10 = 256 entries, so every entry is written.
    std::array<Entry, 256> table{};
    int n = 0;
    for (int i = 0; i < 10; ++i)
        table[size_t(n++)] = kStockColors[i];
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[size_t(n++)] = {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
    for (int k = 1; k <= 20; ++k) {
        // This is k x 255 / 21 rounded: k = 1 gives 531 / 42 = 12, and k = 20 gives 243.
        const auto grey = uint8_t((k * 255 * 2 + 21) / 42);
        table[size_t(n++)] = {grey, grey, grey};
    }
    for (int i = 10; i < 20; ++i)
        table[size_t(n++)] = kStockColors[i];
    return table;
}
constexpr std::array<Entry, 256> kHalftoneColors = MakeHalftoneTable();

template <class Table>
Palette ToPalette(const Table& table)
{
    Palette palette;
    // std::size works for both the C array of stock colours and the std::array halftone table.
    palette.reserve(qsizetype(std::size(table)));
    for (const Entry& e : table)
        palette.append(qRgb(e.red, e.green, e.blue));
    return palette;
}

Palette GreyRamp(std::initializer_list<int> levels)
{
    Palette palette;
    for (int level : levels)
        palette.append(qRgb(level, level, level));
    return palette;
}

} // namespace

Palette StockPalette()
{
    return ToPalette(kStockColors);
}

Palette MakeHalftonePalette()
{
    return ToPalette(kHalftoneColors);
}

Palette MakeCubePalette()
{
    Palette palette;
    palette.reserve(216);
    // Same order as the halftone cube: red slowest, blue fastest.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                palette.append(qRgb(51 * i, 51 * j, 51 * k));
    return palette;
}

Palette MakeGrayPalette()
{
    Palette palette;
    palette.reserve(256);
    for (int level = 0; level < 256; ++level)
        palette.append(qRgb(level, level, level));
    return palette;
}

Palette MakeBlackWhitePalette()
{
    return GreyRamp({0x00, 0xFF});
}

Palette MakeFourGrayPalette()
{
    return GreyRamp({0x00, 0x80, 0xC0, 0xFF});
}

Palette MakeOctreePalette(const TDIBReader& reader, int colors, int colorBits, bool withSystemColors)
{
    // With system colours the tree gets 236 entries whatever colors asks for, which leaves room
    // for the 20 stock colours.
    const int treeColors = withSystemColors ? 236 : std::clamp(colors, 1, 256);
    TColorQuantizer quantizer(treeColors, colorBits);
    quantizer.AddBitmap(reader);
    Palette leaves;
    quantizer.FillColorTable(leaves);
    // Pads with black if the quantizer gave fewer colours, or cuts the extras, so the count is
    // exactly treeColors.
    leaves.resize(treeColors, qRgb(0, 0, 0));

    if (!withSystemColors)
        return leaves;
    const Palette stock = StockPalette();
    // The first ten stock colours, then the 236 leaves, then the last ten: 256 entries.
    Palette palette = stock.mid(0, 10);
    palette.append(leaves);
    palette.append(stock.mid(10, 10));
    return palette;
}

Palette MakeBitmapOctreePalette(QImage& bitmap, int colors, int colorBits, bool withSystemColors)
{
    // The bitmap is read at 24 bits a pixel for the quantizer.
    const TDIBReader reader(bitmap, TPixelFormat::Bit24);
    return MakeOctreePalette(reader, colors, colorBits, withSystemColors);
}

} // namespace morvel::gifcodec

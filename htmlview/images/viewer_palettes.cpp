/*
 * Builds the fixed palettes from a 20-entry table of static colours and from colour cubes computed
 * in nested loops. The first and last ten static colours frame the 256-entry viewer palette.
 */
#include "htmlview/images/viewer_palettes.h"

#include <algorithm>
#include <array>

namespace morvel::htmlview {

namespace {

// clang-format off
const std::array<QRgb, 20> StockColors{{
    qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),     qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128),   qRgb(192, 192, 192),
    qRgb(192, 220, 192), qRgb(166, 202, 240),
    qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),
    qRgb(0, 255, 0),     qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),
    qRgb(0, 255, 255),   qRgb(255, 255, 255),
}};

// Six levels per channel for the viewer cube, 6 x 6 x 6 = 216 combinations.
constexpr std::array<int, 6> ViewerCubeLevels{55, 115, 165, 205, 235, 255};
// clang-format on

} // namespace

const TPalette& StockDefaultPalette()
{
    static const TPalette palette(StockColors.begin(), StockColors.end());
    return palette;
}

TPalette MakeCubePalette()
{
    TPalette palette;
    palette.reserve(216);
    // Steps of 51 cover 0 to 255 in six levels.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                palette.push_back(qRgb(51 * i, 51 * j, 51 * k));
    return palette;
}

TPalette MakeViewerPalette()
{
    const TPalette& stock = StockDefaultPalette();
    TPalette palette(stock.begin(), stock.begin() + 10);
    // White is left out because the stock colours appended at the end already hold it.
    for (int r : ViewerCubeLevels)
        for (int g : ViewerCubeLevels)
            for (int b : ViewerCubeLevels)
                if (r != 255 || g != 255 || b != 255)
                    palette.push_back(qRgb(r, g, b));
    // Greys run from 135 to 250 in steps of 5; with 10 + 215 + 21 + 10 entries the palette has
    // 256.
    for (int i = 1; i <= 24; ++i)
        if (i != 7 && i != 15 && i != 21) // these greys are cube levels already
            palette.push_back(qRgb(130 + 5 * i, 130 + 5 * i, 130 + 5 * i));
    palette.insert(palette.end(), stock.begin() + 10, stock.end());
    return palette;
}

TPalette CopyPalette(const TPalette& palette)
{
    return TPalette(palette.begin(), palette.begin() + std::min<size_t>(palette.size(), MaxPaletteEntries));
}

} // namespace morvel::htmlview

// The fixed palettes of the viewer: the platform's 20 static colours, the
// 216-colour cube and the viewer palette used on 8-bit screens.
#pragma once

#include <QRgb>
#include <vector>

namespace morvel::htmlview {

using TPalette = std::vector<QRgb>;

constexpr int MaxPaletteEntries = 256;

// The 20 colours every 8-bit screen keeps: 10 at the start and 10 at the end
// of its 256 entries.
const TPalette& StockDefaultPalette();

// Entry 36 i + 6 j + k = (51 i, 51 j, 51 k), i red, j green, k blue.
TPalette MakeCubePalette();

// 256 entries: the static colours at 0-9 and 246-255, from 10 the cube over
// the levels 55, 115, 165, 205, 235, 255 without white (215 colours), then
// 21 greys 130 + 5 i.
TPalette MakeViewerPalette();

// A copy of at most 256 entries.
TPalette CopyPalette(const TPalette& palette);

} // namespace morvel::htmlview

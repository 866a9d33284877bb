#pragma once
// The fixed palettes of the colour reduction and the octree palette builders.
// Every builder returns a new palette.

#include <QImage>
#include <array>

#include "imaging/dib.h"
#include "imaging/pixel_format.h"

namespace morvel::gifcodec {

// The system's stock default palette: 20 colours, the first ten and the last
// ten of which frame palettes that keep the system colours.
Palette StockPalette();
// The 256-colour halftone palette of the screen.
Palette MakeHalftonePalette();
// Entry 36 i + 6 j + k = (51 i, 51 j, 51 k), i red, j green, k blue.
Palette MakeCubePalette();
Palette MakeGrayPalette();       // 256 greys 0-255
Palette MakeBlackWhitePalette(); // 0x00, 0xFF
Palette MakeFourGrayPalette();   // 0x00, 0x80, 0xC0, 0xFF

// Palette of Colors entries from an octree of the reader's 24-bit rows;
// entries the tree has no leaf for are black. With system colours the
// palette has 256 entries: the stock palette's first ten, 236 tree colours,
// its last ten.
Palette MakeOctreePalette(const TDIBReader& reader, int colors, int colorBits, bool withSystemColors);
// The same over a bitmap, which becomes 24-bit.
Palette MakeBitmapOctreePalette(QImage& bitmap, int colors, int colorBits, bool withSystemColors);

} // namespace morvel::gifcodec

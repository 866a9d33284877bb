#pragma once
// Reducing a true-colour bitmap to an 8-bit palette bitmap for a GIF frame,
// and everything the GIF codec uses of it: row access (dib.h), look-ups
// (color_lookup.h), dither engines (dither_engines.h), the octree quantizer
// (color_quantizer.h), palettes (palettes.h) and the codec's stream helpers
// (gif_stream_helpers.h).

#include <QImage>
#include <cstdint>

#include "imaging/color_lookup.h"
#include "imaging/color_quantizer.h"
#include "imaging/dib.h"
#include "imaging/dither_engines.h"
#include "imaging/gif_stream_helpers.h"
#include "imaging/palettes.h"
#include "imaging/pixel_format.h"

namespace morvel::gifcodec {

// Stored as a byte: values past the last are allowed and yield an empty
// result (ReductionMethod::None excepted).
enum class ReductionMethod : uint8_t {
    None = 0,                   // a 24-bit copy
    StockPalette = 1,           // the system's 20 colours
    Halftone = 2,               // the screen's halftone palette
    FourGrays = 3,              // 0x00, 0x80, 0xC0, 0xFF
    BlackWhite = 4,             // black and white
    GrayScale = 5,              // 256 greys
    ColorCube = 6,              // the 216-colour cube
    Octree = 7,                 // 2^PaletteBits colours of the picture
    OctreeWithSystemColors = 8, // 236 colours of the picture and 20 system colours
    CallerPalette = 9,          // the caller's palette
};

enum class DitherMethod : uint8_t {
    Nearest = 0,
    FloydSteinberg = 1,
    Stucki = 2,
    Sierra = 3,
    JaJuNi = 4,
    SteveArche = 5,
    Burkes = 6,
};

// A new 8-bit bitmap of Bitmap's size (colour table of 256 entries) or, for
// ReductionMethod::None, a 24-bit copy. Bitmap itself becomes 24-bit. The
// palette is used by CallerPalette only, paletteBits (clamped to 1..8) by
// Octree only. An unknown method or dither method, or a palette without
// colours, gives an empty (null) bitmap. Errors are GIFException and the
// graphic errors of graphic_errors.h.
QImage ConvertToPaletteBitmap(QImage& bitmap, ReductionMethod reductionMethod, DitherMethod ditherMethod,
                              const Palette& palette = {}, int paletteBits = 8);

// The same result for a caller that keeps its bitmap as it is. A 24- or
// 32-bit picture reduced to black and white, greys or the cube by nearest
// colour is read where it lies; anything else goes through a copy.
QImage ConvertToPaletteBitmap(const QImage& bitmap, ReductionMethod reductionMethod, DitherMethod ditherMethod,
                              const Palette& palette = {}, int paletteBits = 8);

} // namespace morvel::gifcodec

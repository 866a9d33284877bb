// Conversion of pictures to 8-bit palette pictures for screens of 8 bits or
// less. On true-colour screens the viewer never takes this path; the screen
// is a parameter so that it can be exercised anywhere.
#pragma once

#include "htmlview/images/viewer_dib.h"
#include "htmlview/images/viewer_screen.h"

#include <QImage>

namespace morvel::htmlview {

// Palette choices of QuantizeBitmap.
enum TQuantizePalette {
    qpNone = 0,   // a 24-bit copy
    qpStock = 1,  // the 20 static colours
    qpCube = 3,   // the 216-colour cube
    qpViewer = 4, // the viewer palette of the screen
    qpOctree = 5, // 236 octree colours framed by the 20 static colours
};

// Dither choices of QuantizeBitmap.
enum TQuantizeDither { qdNearest = 0, qdFloydSteinberg = 1 };

// A new 8-bit picture of the bitmap's size. An unknown palette choice gives
// one without a palette and without pixels (all zero); an unknown dither one
// with its palette but without pixels.
QImage QuantizeBitmap(const QImage& bitmap, int palette, int dither, const TScreenInfo& screen);
QImage QuantizeBitmap(const QImage& bitmap, int palette, int dither);

// Whether the picture is already in the screen's own format: 32-bit on
// true-colour screens, 8-bit with the screen's palette on palette screens.
bool IsDeviceFormat(const QImage& bitmap, const TScreenInfo& screen);

// Null for a null or empty picture; a copy when it is in the screen's
// format; else reduced to the static colours (below 8 bits) or the viewer
// palette (8 bits) with Floyd-Steinberg.
QImage QuantizeForScreen(const QImage& bitmap, const TScreenInfo& screen);
QImage QuantizeForScreen(const QImage& bitmap);

// Switching to 8 bits keeps the size and drops pixels and palette; other
// formats convert.
void SetPixelFormat8Safe(QImage& bitmap, TPixelFormat format);

} // namespace morvel::htmlview

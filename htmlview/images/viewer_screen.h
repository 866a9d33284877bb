// The screen the viewer draws for: its colour depth rounded to 4, 8 or 24
// bits and, on 8-bit screens only, the viewer palette. Process-wide; the
// depth can be injected, so the palette paths run on true-colour screens too.
#pragma once

#include "htmlview/images/viewer_palettes.h"

namespace morvel::htmlview {

struct TScreenInfo {
    int ColorBits = 24; // 4, 8 or 24
    TPalette Palette;   // the viewer palette on 8-bit screens, else empty
};

// 4 for 4 bits or less, 8, or 24 for more than 8.
int RoundScreenDepth(int bitsPerPixel);
TScreenInfo MakeScreenInfo(int bitsPerPixel);

// Read from the primary screen on first use (24 bits without a GUI).
const TScreenInfo& ViewerScreen();
void SetViewerScreenDepth(int bitsPerPixel);

} // namespace morvel::htmlview

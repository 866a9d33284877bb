// All frames of a GIF composed once into one horizontal strip: frame i in
// column i (the logical screen's width each), each column starting as a copy
// of the one before, plus one mask when any frame is transparent.
#pragma once

#include "htmlview/images/viewer_gif_parser.h"

#include <QImage>

namespace morvel::htmlview {

struct TGifStrip {
    QImage Bitmap; // 32-bit
    QImage Mask;   // one-bit, transparent pixels set; null without transparency
};

// Throws EGifError when the strip would be empty or too large, EOutOfMemory
// when it cannot be allocated.
TGifStrip BuildGifStrip(const TGif& gif);

} // namespace morvel::htmlview

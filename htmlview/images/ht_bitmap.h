// A bitmap with an optional transparency mask, drawn through the mask.
#pragma once

#include "htmlview/base/canvas.h"

#include <QImage>
#include <QRect>

namespace morvel::htmlview {

class ThtBitmap {
public:
    QImage Bitmap;
    QImage TransparencyMask; // null when the bitmap has none
    bool IsMasked = false;

    // Draws the source part of the bitmap stretched to the target, pixel
    // for pixel (no smoothing), through the mask when there is one.
    void StretchDraw(TCanvas& canvas, const QRect& target, const QRect& source) const;

private:
    mutable QImage composite_; // the bitmap with its mask as alpha, made on first use
};

} // namespace morvel::htmlview

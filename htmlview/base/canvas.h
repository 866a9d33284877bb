// What the document draws on. The engine knows pictures as QImage and
// places as QRect; the device behind the canvas is the host's. Lines and
// ellipses are one pixel wide and never smoothed; pictures are stretched
// pixel for pixel.
#pragma once

#include "htmlview/base/viewer_color.h"

#include <QImage>
#include <QRect>

namespace morvel::htmlview {

class TCanvas {
public:
    virtual ~TCanvas() = default;

    // The clip is kept by Save and given back by Restore.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void IntersectClip(const QRect& rect) = 0;

    // A one-bit device: no shades and no pictures.
    virtual bool Monochrome() const = 0;

    virtual void FillRect(const QRect& rect, TColor color) = 0;
    // The outline of the rectangle's width + 1 by height + 1 pixels.
    virtual void FrameRect(const QRect& rect, TColor color) = 0;
    virtual void Line(int x1, int y1, int x2, int y2, TColor color) = 0;
    virtual void Ellipse(const QRect& rect, TColor color, bool filled) = 0;
    // The source part of the picture stretched to the target; alpha is
    // kept.
    virtual void DrawImage(const QRect& target, const QImage& image, const QRect& source) = 0;
};

} // namespace morvel::htmlview

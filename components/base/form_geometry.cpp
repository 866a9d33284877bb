/*
 * Arithmetic on rectangles and ratios. TRatio keeps width, height and their quotient consistent;
 * ApplyAspectRatio moves one side of a dragged rectangle to match a ratio; SnapToScreenEdges moves
 * a rectangle onto the screen edges it comes near.
 */
#include "components/base/form_geometry.h"

namespace morvel {

void TRatio::SetWidth(int width)
{
    width_ = width;
    recompute();
}

void TRatio::SetHeight(int height)
{
    height_ = height;
    recompute();
}

void TRatio::recompute()
{
    // A height of 0 gives an aspect of 0, which ApplyAspectRatio takes as no ratio at all.
    aspect_ = height_ == 0 ? 0.0 : static_cast<double>(width_) / height_;
}

void TRatio::SetAspectRatio(double ratio)
{
    if (ratio == aspect_)
        return;
    aspect_ = ratio;
    width_ = 100;
    // Example: 1.5 gives Width 100 and Height 66, since 100 / 1.5 is truncated. aspect_ keeps 1.5
    // rather than 100 / 66.
    height_ = ratio == 0 ? 0 : static_cast<int>(100 / ratio);
}

bool ApplyAspectRatio(TEdgeRect& rect, int edge, double ratio)
{
    if (ratio == 0)
        return false;
    switch (edge) {
    case wmszLeft:
    case wmszRight:
        // A side drag keeps the width and sets the height: a width of 300 at ratio 1.5 gives a
        // height of 200.
        rect.bottom = rect.top + static_cast<int>((rect.right - rect.left) / ratio);
        return true;
    case wmszTop:
    case wmszTopRight:
    case wmszBottom:
    case wmszBottomRight:
        rect.right = rect.left + static_cast<int>((rect.bottom - rect.top) * ratio);
        return true;
    case wmszTopLeft:
    case wmszBottomLeft:
        // On left corners the right edge stays put and the left edge moves, so the window changes
        // size toward the dragged corner.
        rect.left = rect.right - static_cast<int>((rect.bottom - rect.top) * ratio);
        return true;
    default:
        return false;
    }
}

void SnapToScreenEdges(TEdgeRect& r, int formWidth, int formHeight, int screenWidth, int screenHeight, const TMargin& m,
                       bool alwaysOnScreen)
{
    // Tests run in order, left, top, bottom, right; when both left and right fire, the right
    // edge's placement is the one that stays.
    if ((m.Enabled && m.LeftMin < r.left && r.left < m.LeftMax) || (alwaysOnScreen && r.left < 0)) {
        r.left = 0;
        r.right = formWidth;
    }
    if ((m.Enabled && m.TopMin < r.top && r.top < m.TopMax) || (alwaysOnScreen && r.top < 0)) {
        r.top = 0;
        r.bottom = formHeight;
    }
    if ((m.Enabled && screenHeight - m.BottomMax < r.bottom && r.bottom + m.BottomMin < screenHeight) ||
        (alwaysOnScreen && r.bottom > screenHeight)) {
        r.bottom = screenHeight;
        r.top = screenHeight - formHeight;
    }
    if ((m.Enabled && screenWidth - m.RightMax < r.right && r.right + m.RightMin < screenWidth) ||
        (alwaysOnScreen && r.right > screenWidth)) {
        r.right = screenWidth;
        r.left = screenWidth - formWidth;
    }
}

} // namespace morvel

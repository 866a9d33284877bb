/*
 * Implements hit-testing for map regions. All coordinates are clamped on construction, and
 * Contains works in doubled integer coordinates, so every test stays exact. There is no floating
 * point and no overflow.
 */
#include "htmlview/images/map_region.h"

#include <algorithm>
#include <cstdint>

namespace morvel::htmlview {

namespace {

// Page coordinates never come near this; clamping keeps the ellipse and
// winding products exact in 128 and 64 bits.
constexpr int CoordinateLimit = 1 << 24;

// Limiting coordinates to ±2^24 keeps doubled differences near 2^26. The ellipse's fourth-power
// products then stay far below 2^127, and the winding cross products below 2^63.
int Clamp(int v)
{
    return std::clamp(v, -CoordinateLimit, CoordinateLimit);
}

} // namespace

TMapRegion TMapRegion::Rectangle(int left, int top, int right, int bottom)
{
    TMapRegion region;
    region.kind_ = Kind::Rectangle;
    region.left_ = Clamp(std::min(left, right));
    region.right_ = Clamp(std::max(left, right));
    region.top_ = Clamp(std::min(top, bottom));
    region.bottom_ = Clamp(std::max(top, bottom));
    return region;
}

TMapRegion TMapRegion::Ellipse(int left, int top, int right, int bottom)
{
    TMapRegion region = Rectangle(left, top, right, bottom);
    region.kind_ = Kind::Ellipse;
    return region;
}

TMapRegion TMapRegion::Polygon(std::vector<QPoint> points)
{
    TMapRegion region;
    region.kind_ = Kind::Polygon;
    for (QPoint& p : points)
        p = QPoint(Clamp(p.x()), Clamp(p.y()));
    region.points_ = std::move(points);
    return region;
}

bool TMapRegion::Contains(int x, int y) const
{
    switch (kind_) {
    case Kind::Rectangle:
        return x >= left_ && x < right_ && y >= top_ && y < bottom_;
    case Kind::Ellipse: {
        // A box test first rules out any zero width or height before the formula below.
        if (!(x >= left_ && x < right_ && y >= top_ && y < bottom_))
            return false;
        // Doubled coordinates put pixel centres and the ellipse centre on
        // integers: (dx / w)^2 + (dy / h)^2 <= 1.
        const __int128 w = int64_t(right_) - left_;
        const __int128 h = int64_t(bottom_) - top_;
        const __int128 dx = 2 * int64_t(x) + 1 - int64_t(left_) - right_;
        const __int128 dy = 2 * int64_t(y) + 1 - int64_t(top_) - bottom_;
        // In the box [0, 4) x [0, 4), pixel (0, 0) gives 9·16 + 9·16 = 288 > 256, so it is
        // outside. Pixel (1, 0) gives 1·16 + 9·16 = 160, so it is inside.
        return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
    }
    case Kind::Polygon: {
        // Non-zero winding around the pixel centre (doubled coordinates).
        const int64_t px = 2 * int64_t(x) + 1;
        const int64_t py = 2 * int64_t(y) + 1;
        int winding = 0;
        const size_t n = points_.size();
        for (size_t i = 0; i < n; ++i) {
            const int64_t ax = 2 * int64_t(points_[i].x()), ay = 2 * int64_t(points_[i].y());
            const QPoint& next = points_[(i + 1) % n];
            const int64_t bx = 2 * int64_t(next.x()), by = 2 * int64_t(next.y());
            // A positive side puts the point left of edge a to b. Upward crossings with the point
            // on the left add one, and downward crossings with it on the right subtract one.
            const int64_t side = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
            if (ay < py) {
                if (by > py && side > 0)
                    ++winding;
            } else if (by < py && side < 0) {
                --winding;
            }
        }
        return winding != 0;
    }
    }
    return false;
}

} // namespace morvel::htmlview

// Areas of a client-side image map. Rectangles and ellipses follow the
// platform's region rules: the right and bottom edges lie outside. Polygons
// fill by winding. A pixel belongs to an ellipse or polygon when its centre
// lies inside the shape.
#pragma once

#include <QPoint>
#include <vector>

namespace morvel::htmlview {

class TMapRegion {
public:
    enum class Kind { Rectangle, Ellipse, Polygon };

    // The rectangle [left, right) x [top, bottom); inverted edges are swapped.
    static TMapRegion Rectangle(int left, int top, int right, int bottom);
    // The ellipse inscribed in the rectangle [left, right) x [top, bottom).
    static TMapRegion Ellipse(int left, int top, int right, int bottom);
    static TMapRegion Polygon(std::vector<QPoint> points);

    Kind GetKind() const { return kind_; }
    bool Contains(int x, int y) const;

private:
    TMapRegion() = default;

    Kind kind_ = Kind::Rectangle;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::vector<QPoint> points_;
};

} // namespace morvel::htmlview

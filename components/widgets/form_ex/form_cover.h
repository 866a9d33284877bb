#pragma once
// The painted background of a form: a gradient in 256 horizontal bands or a
// picture placed, centred, tiled or stretched over the client area.

#include <QColor>
#include <QImage>
#include <QSize>

namespace morvel {

enum class TFormCoverStyle { fcsNone, fcsImage, fcsGradient };
enum class TDrawMethod { dmNormal, dmCenter, dmTile, dmStretch };

struct TCoverImage {
    QImage Image;
    TDrawMethod DrawMethod = TDrawMethod::dmTile;
};

struct TCoverGradient {
    QColor Source = QColor(0, 0, 255);      // blue
    QColor Destination = QColor(0, 0, 128); // navy
};

struct TCover {
    TFormCoverStyle Style = TFormCoverStyle::fcsNone;
    TCoverImage Image;
    TCoverGradient Gradient;
};

// The cover of a client area of Size; null for fcsNone and for an image
// cover without an image. Band i of a gradient covers rows i * h / 256 up to
// (i + 1) * h / 256; before each band every channel that differs from the
// destination moves one step toward it.
QImage BuildCover(const TCover& cover, QSize size);

} // namespace morvel

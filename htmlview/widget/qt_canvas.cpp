/*
 * Implements the canvas operations on a borrowed QPainter. Operations that change pen, brush or
 * render hints wrap themselves in save and restore, so the painter's state is left as they found
 * it. Save, Restore and IntersectClip expose that same state stack to callers, who must pair them.
 */
#include "htmlview/widget/qt_canvas.h"

#include <QPaintDevice>
#include <QPainter>

namespace morvel::htmlview {

void TQtCanvas::Save()
{
    painter_.save();
}

void TQtCanvas::Restore()
{
    painter_.restore();
}

void TQtCanvas::IntersectClip(const QRect& rect)
{
    painter_.setClipRect(rect, Qt::IntersectClip);
}

bool TQtCanvas::Monochrome() const
{
    // A painter with no device counts as colour; only a one-bit-deep device counts as monochrome.
    return painter_.device() != nullptr && painter_.device()->depth() == 1;
}

void TQtCanvas::FillRect(const QRect& rect, TColor color)
{
    painter_.fillRect(rect, ToQColor(color));
}

void TQtCanvas::FrameRect(const QRect& rect, TColor color)
{
    painter_.save();
    // Width 0 is a cosmetic pen: one pixel wide whatever the transform.
    painter_.setPen(QPen(ToQColor(color), 0));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(rect);
    painter_.restore();
}

void TQtCanvas::Line(int x1, int y1, int x2, int y2, TColor color)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(QPen(ToQColor(color), 0));
    painter_.drawLine(x1, y1, x2, y2);
    painter_.restore();
}

void TQtCanvas::Ellipse(const QRect& rect, TColor color, bool filled)
{
    const QColor qColor = ToQColor(color);
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(QPen(qColor, 0));
    if (filled)
        painter_.setBrush(qColor);
    else
        painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(rect);
    painter_.restore();
}

void TQtCanvas::DrawImage(const QRect& target, const QImage& image, const QRect& source)
{
    painter_.save();
    // Scaling from source to target picks nearest pixels rather than smoothing.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.drawImage(target, image, source);
    painter_.restore();
}

} // namespace morvel::htmlview

#include "htmlview/widget/qt_canvas.h"

#include <QPaintDevice>
#include <QPainter>

namespace morvel::htmlview {

void TQtCanvas::Save()
{
    FPainter.save();
}

void TQtCanvas::Restore()
{
    FPainter.restore();
}

void TQtCanvas::IntersectClip(const QRect& rect)
{
    FPainter.setClipRect(rect, Qt::IntersectClip);
}

bool TQtCanvas::Monochrome() const
{
    return FPainter.device() != nullptr && FPainter.device()->depth() == 1;
}

void TQtCanvas::FillRect(const QRect& rect, TColor color)
{
    FPainter.fillRect(rect, ToQColor(color));
}

void TQtCanvas::FrameRect(const QRect& rect, TColor color)
{
    FPainter.save();
    FPainter.setPen(QPen(ToQColor(color), 0));
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawRect(rect);
    FPainter.restore();
}

void TQtCanvas::Line(int x1, int y1, int x2, int y2, TColor color)
{
    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setPen(QPen(ToQColor(color), 0));
    FPainter.drawLine(x1, y1, x2, y2);
    FPainter.restore();
}

void TQtCanvas::Ellipse(const QRect& rect, TColor color, bool filled)
{
    const QColor qColor = ToQColor(color);
    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing, false);
    FPainter.setPen(QPen(qColor, 0));
    if (filled)
        FPainter.setBrush(qColor);
    else
        FPainter.setBrush(Qt::NoBrush);
    FPainter.drawEllipse(rect);
    FPainter.restore();
}

void TQtCanvas::DrawImage(const QRect& target, const QImage& image, const QRect& source)
{
    FPainter.save();
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    FPainter.drawImage(target, image, source);
    FPainter.restore();
}

} // namespace morvel::htmlview

#include "htmlview/layout/draw_helpers.h"

#include "htmlview/images/mono_mask.h"

#include <QFontMetrics>
#include <QIODevice>
#include <QPaintDevice>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace morvel::htmlview {

void DrawMaskedImage(QPainter& painter, const QImage& image, const QImage& mask, int x, int y, int width,
    int height)
{
    if (image.isNull() || (painter.device() != nullptr && painter.device()->depth() == 1))
        return;
    const QImage composite = mask.isNull() ? image : MaskedToAlpha(image, mask);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x, y, width, height), composite);
    painter.restore();
}

void Border3D(QPainter& painter, int left, int top, int right, int bottom, bool raised, TColor background)
{
    top = std::max(top, -200);
    bottom = std::min(bottom, 3000);
    const QColor shadow = ToQColor(clBtnShadow);
    QColor highlight = ToQColor(clBtnHighlight);
    if (ColorToRGB(background) == clWhite)
        highlight = ToQColor(clSilver);
    const QColor topLeft = raised ? highlight : shadow;
    const QColor bottomRight = raised ? shadow : highlight;
    if (right - left < 1 || bottom - top < 1)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(topLeft, 0));
    painter.drawLine(left, bottom - 1, left, top);
    painter.drawLine(left, top, right - 1, top);
    painter.setPen(QPen(bottomRight, 0));
    painter.drawLine(right - 1, top + 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, bottom - 1, left + 1, bottom - 1);
    painter.restore();
}

void DrawWrappedText(QPainter& painter, const QRect& rect, const QString& text)
{
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    const QStringList words = text.split(QLatin1Char(' '));
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    int x = rect.left();
    int y = rect.top();
    for (const QString& word : words) {
        if (y + lineHeight > rect.bottom() + 1)
            break;
        const QString wordWithBlank = word + QLatin1Char(' ');
        const int width = metrics.horizontalAdvance(wordWithBlank);
        if (x > rect.left() && x + width > rect.right() + 1) {
            x = rect.left();
            y += lineHeight;
            if (y + lineHeight > rect.bottom() + 1)
                break;
        }
        painter.drawText(x, y + metrics.ascent(), wordWithBlank);
        x += width;
    }
    painter.restore();
}

int TextWidthN(const QPainter& painter, const QString& text, int count)
{
    return QFontMetrics(painter.font()).horizontalAdvance(text.left(std::max(count, 0)));
}

void WriteLine(QIODevice& stream, const std::string& text)
{
    stream.write(text.data(), qint64(text.size()));
    stream.write("\r\n", 2);
}

} // namespace morvel::htmlview

/*
 * Draws text word-wrapped into a rectangle, and measures a prefix of text, both with the metrics
 * of the painter's current font.
 */
#include "htmlview/widget/painter_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace morvel::htmlview {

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
        // rect.bottom() is inclusive, so a line fits while y + lineHeight <= bottom + 1; with top
        // 0, height 20 and lineHeight 14, only one line is drawn.
        if (y + lineHeight > rect.bottom() + 1)
            break;
        const QString wordWithBlank = word + QLatin1Char(' ');
        const int width = metrics.horizontalAdvance(wordWithBlank);
        // The x > left test puts a word wider than the rect on its own line instead of wrapping
        // before it; the trailing blank counts toward the fit.
        if (x > rect.left() && x + width > rect.right() + 1) {
            x = rect.left();
            y += lineHeight;
            if (y + lineHeight > rect.bottom() + 1)
                break;
        }
        // drawText takes a baseline, so the ascent moves it below the line's top.
        painter.drawText(x, y + metrics.ascent(), wordWithBlank);
        x += width;
    }
    painter.restore();
}

int TextWidthN(const QPainter& painter, const QString& text, int count)
{
    // Negative counts measure nothing; counts past the end measure the whole text.
    return QFontMetrics(painter.font()).horizontalAdvance(text.left(std::max(count, 0)));
}

} // namespace morvel::htmlview

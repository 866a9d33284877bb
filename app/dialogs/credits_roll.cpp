/*
 * Animates the credits into an image owned by the caller, one step per timer tick. Each Tick
 * either types one more character of the current line or, once every line is done, scrolls the
 * band up by a pixel. Interval tells the caller how long to wait before the next Tick. After
 * kScrollTicks scrolls, typing starts again from the first line. ShowAll jumps straight to the
 * finished text.
 */
#include "app/dialogs/credits_roll.h"

#include <QFontMetrics>
#include <QPainter>

namespace morvel {

TCreditsRoll::TCreditsRoll(std::vector<QString> lines, QFont font, QColor face, QColor text)
    : lines_(std::move(lines)), font_(std::move(font)), face_(face), text_(text)
{
    // Padding or cutting the list to kLines lets every index below kLines be used without a check.
    lines_.resize(kLines);
}

void TCreditsRoll::drawLine(QImage& canvas, int line, int chars) const
{
    QPainter painter(&canvas);
    painter.setFont(font_);
    const QString shown = lines_[static_cast<std::size_t>(line)].left(chars);
    const QFontMetrics metrics(font_);
    // The text's cell is filled with the face colour, as an opaque text is.
    const QRect cell(kLeft, kTop + kLineHeight * line, metrics.horizontalAdvance(shown), metrics.height());
    painter.fillRect(cell, face_);
    painter.setPen(text_);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, shown);
}

void TCreditsRoll::scrollUp(QImage& canvas) const
{
    const int width = canvas.width() - kLeft;
    if (width <= 0)
        return;
    // Copying from one row lower and drawing it one row higher moves the band up a pixel; row
    // kBottom itself is left as it was.
    const QImage moved = canvas.copy(kLeft, kTop + 1, width, kBottom - kTop);
    QPainter painter(&canvas);
    painter.drawImage(kLeft, kTop, moved);
}

void TCreditsRoll::Tick(QImage& canvas)
{
    if (line_ < kLines) {
        interval_ = kTypeMs;
        const int length = static_cast<int>(lines_[static_cast<std::size_t>(line_)].size());
        if (chars_ < length) {
            ++chars_;
            drawLine(canvas, line_, chars_);
        }
        // An empty line has length 0, so it is passed over in the same tick it is reached.
        if (chars_ >= length) {
            ++line_;
            chars_ = 0;
        }
        return;
    }
    interval_ = kScrollMs;
    scrollUp(canvas);
    // 257 scrolls, the height from row 84 to 341, move the whole band out of view before typing
    // restarts.
    if (++scrolls_ >= kScrollTicks) {
        interval_ = kTypeMs;
        line_ = 0;
        chars_ = 0;
        scrolls_ = 0;
    }
}

void TCreditsRoll::ShowAll(QImage& canvas)
{
    line_ = kLines;
    chars_ = 0;
    DrawCompleted(canvas);
    interval_ = kPauseMs;
}

void TCreditsRoll::DrawCompleted(QImage& canvas) const
{
    const int complete = line_ < kLines ? line_ : kLines;
    for (int line = 0; line < complete; ++line)
        drawLine(canvas, line, static_cast<int>(lines_[static_cast<std::size_t>(line)].size()));
    if (line_ < kLines && chars_ > 0)
        drawLine(canvas, line_, chars_);
}

} // namespace morvel

#pragma once
// The about box's credits: 18 lines typed one character a tick, then the
// area scrolled up one pixel a tick until it is empty, then again.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <vector>

namespace morvel {

class TCreditsRoll {
public:
    static constexpr int kLines = 18;
    static constexpr int kLeft = 12;
    static constexpr int kTop = 84;
    static constexpr int kLineHeight = 14;
    static constexpr int kBottom = 341;
    static constexpr int kScrollTicks = 257;
    static constexpr int kTypeMs = 120;
    static constexpr int kScrollMs = 50;
    static constexpr int kPauseMs = 10000;

    // Lines: the 18 credit lines (fewer are padded with empty ones).
    TCreditsRoll(std::vector<QString> lines, QFont font, QColor face, QColor text);

    // One timer tick, drawn into Canvas (the form's client area).
    void Tick(QImage& canvas);
    // A click: every line at once, and a long pause before the scrolling.
    void ShowAll(QImage& canvas);
    // The lines completed so far (all of them once typing has ended).
    void DrawCompleted(QImage& canvas) const;

    int Interval() const { return interval_; }
    int Line() const { return line_; }
    int Chars() const { return chars_; }
    int Scrolls() const { return scrolls_; }
    bool Typing() const { return line_ < kLines; }
    const std::vector<QString>& Lines() const { return lines_; }

private:
    void drawLine(QImage& canvas, int line, int chars) const;
    void scrollUp(QImage& canvas) const;

    std::vector<QString> lines_;
    QFont font_;
    QColor face_;
    QColor text_;
    int line_ = 0;
    int chars_ = 0;
    int scrolls_ = 0;
    int interval_ = kTypeMs;
};

} // namespace morvel

#pragma once
// What moves on by itself while the slideshow item is checked: the next file
// of the list after each wait while a picture is shown, or the text pane
// scrolled down a few rows per tick while a text is shown.

#include "app/core/pane_choice.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace morvel {

class TSlideshow : public QObject {
public:
    struct THooks {
        // The kind of file shown now: it chooses the timer.
        std::function<TPaneKind()> ShownKind;
        // The slideshow item's check mark.
        std::function<bool()> Checked;
        std::function<void()> StepNext;
        // One row down in the text pane, and how many rows a tick scrolls.
        std::function<void()> ScrollLine;
        std::function<int()> ScrollRows;
        // The mark of the slideshow panel, "*" while on.
        std::function<void(const QString& mark)> ShowMark;
    };

    explicit TSlideshow(THooks hooks, QObject* parent = nullptr);

    // Both timers run on the receiver's thread; a timer of interval 0 is off.
    QTimer& SlideTimer() { return slide_; }
    QTimer& ScrollTimer() { return scroll_; }

    // The item's check mark was flipped: the timer for the shown kind runs
    // while it is checked.
    void Switch();
    // A wait of the slideshow is over.
    void Step();
    // A tick of the automatic scrolling.
    void Scroll();
    void Stop();

private:
    QTimer* timerFor(TPaneKind kind);

    THooks hooks_;
    QTimer slide_;
    QTimer scroll_;
};

} // namespace morvel

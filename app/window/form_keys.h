#pragma once
// The keys and the wheel of the main window, seen before its controls see
// them: Backspace and Space step back and on, Escape closes, the digits 1 to
// 9 of the main keyboard add the file shown to a list, and the wheel steps
// while a picture is shown.

#include "components/base/key_down_tracker.h"

#include <QObject>

#include <functional>

class QWheelEvent;
class QWidget;

namespace morvel {

class TFormKeys : public QObject {
public:
    struct THooks {
        std::function<bool()> ShowsPicture;
        std::function<void()> Next;
        std::function<void()> Previous;
        std::function<void()> Close;
        std::function<void(int list)> AddToList;
    };

    // Watches the events of Window's widgets from the application; a child
    // of Window.
    TFormKeys(QWidget& window, THooks hooks);

    // A key released that went down in the window.
    void KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void WheelDown();
    void WheelUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wheel(QWheelEvent* event);

    QWidget& window_;
    THooks hooks_;
    TKeyDownTracker keys_;
    int delta_ = 0;
};

} // namespace morvel

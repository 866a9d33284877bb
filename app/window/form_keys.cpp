/*
 * Filters every application event aimed at widgets of the main window. Releases of Backspace,
 * Escape, Space and the main keyboard's digits, and whole wheel notches over a picture, become
 * calls to the navigation hooks. Presses only feed the key-down tracker and pass on; a release is
 * consumed and acted on only when the tracker accepts it, and the tracker is told when the window
 * loses activation. Every hook call runs through Guarded.
 */
#include "app/window/form_keys.h"

#include "app/dialogs/ui_hooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace morvel {

namespace {

constexpr int kWheelNotch = 120;

bool isListKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad digits carry KeypadModifier, so they pass through to the controls.
    return key >= Qt::Key_1 && key <= Qt::Key_9 && !(modifiers & Qt::KeypadModifier);
}

bool isFormKey(int key, Qt::KeyboardModifiers modifiers)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Escape || key == Qt::Key_Space || isListKey(key, modifiers);
}

} // namespace

TFormKeys::TFormKeys(QWidget& window, THooks hooks) : QObject(&window), window_(window), hooks_(std::move(hooks))
{
    qApp->installEventFilter(this);
}

void TFormKeys::KeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Backspace)
        hooks_.Previous();
    else if (key == Qt::Key_Escape)
        hooks_.Close();
    else if (key == Qt::Key_Space)
        hooks_.Next();
    else if (isListKey(key, modifiers))
        hooks_.AddToList(key - Qt::Key_0);
}

void TFormKeys::WheelDown()
{
    if (hooks_.ShowsPicture())
        hooks_.Next();
}

void TFormKeys::WheelUp()
{
    if (hooks_.ShowsPicture())
        hooks_.Previous();
}

// A key counts only when it went down in this window, so that the release of
// a key that closed a menu or a dialog does nothing here.
bool TFormKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Checked before the type filter, since a deactivation is neither key nor wheel: the tracker
    // forgets keys that were held when focus left.
    if (type == QEvent::WindowDeactivate && watched == &window_)
        keys_.FocusLost();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for other top-level windows, dialogs among them, are left to those windows.
    if (!widget || widget->window() != &window_)
        return false;
    if (type == QEvent::Wheel)
        return wheel(static_cast<QWheelEvent*>(event));
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isFormKey(key->key(), key->modifiers()))
        return false;
    if (type == QEvent::KeyPress) {
        keys_.Pressed(key->key(), key->isAutoRepeat());
        // Presses are not consumed, so the controls still see them.
        return false;
    }
    if (!keys_.Released(key->key(), key->isAutoRepeat()))
        return false;
    const int code = key->key();
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    // Consuming the release keeps the focused control from also acting on it.
    Guarded(&window_, [this, code, modifiers] { KeyUp(code, modifiers); });
    return true;
}

bool TFormKeys::wheel(QWheelEvent* event)
{
    // Without a picture the wheel scrolls the controls as usual.
    if (!hooks_.ShowsPicture())
        return false;
    // Fine-grained wheels send parts of a notch; a step needs a whole one.
    delta_ += event->angleDelta().y();
    while (delta_ <= -kWheelNotch) {
        delta_ += kWheelNotch;
        Guarded(&window_, [this] { WheelDown(); });
    }
    while (delta_ >= kWheelNotch) {
        delta_ -= kWheelNotch;
        Guarded(&window_, [this] { WheelUp(); });
    }
    event->accept();
    return true;
}

} // namespace morvel

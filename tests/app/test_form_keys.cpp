// The keys and the wheel of the main window over a bare window: what each
// does, and that only keys that went down in the window count.

#include "app/window/form_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace morvel::test {
namespace {

// Keys and wheel events go straight to a bare window. Each callback appends a letter to done, so
// every test compares a string.
class FormKeys : public ::testing::Test {
protected:
    QWidget window;
    // The first callback returns this. The wheel test turns it off to show that the wheel then
    // does nothing.
    bool picture = true;
    std::string done; // what the keys did, one letter each
    // The five callbacks, in order, are: is a picture shown, step on (N), step back (P), close
    // (C), and add to a numbered list (the digit). The table in the first test confirms which key
    // reaches which callback.
    TFormKeys* keys =
        new TFormKeys(window, {[this] { return picture; }, [this] { done += 'N'; }, [this] { done += 'P'; },
                               [this] { done += 'C'; }, [this](int list) { done += std::to_string(list); }});

    // sendEvent delivers the event synchronously, so done is final when this returns.
    void send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(&window, &event);
    }
    void wheel(int delta)
    {
        // Builds a wheel event whose angle delta is (0, delta), with no pixel delta and no
        // buttons.
        QWheelEvent event({}, {}, {}, {0, delta}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window, &event);
    }
};

TEST_F(FormKeys, EachKeyDoesItsOwnThing)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* done;
        const char* why;
    };
    // clang-format off
    const Case cases[] = {
        {Qt::Key_Backspace, {},                   "P", "Backspace steps back"},
        {Qt::Key_Space,     {},                   "N", "Space steps on"},
        {Qt::Key_Escape,    {},                   "C", "Escape closes"},
        {Qt::Key_3,         {},                   "3", "a digit adds to its list"},
        {Qt::Key_9,         {},                   "9", "up to nine"},
        {Qt::Key_0,         {},                   "",  "there is no list 0"},
        {Qt::Key_3,         Qt::KeypadModifier,   "",  "the keypad's digits are not the lists'"},
        {Qt::Key_A,         {},                   "",  "other keys are the controls'"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case is run twice: once through KeyUp directly, and once as a press followed by a
        // release in the window. Both must give the same letters.
        done.clear();
        keys->KeyUp(c.key, c.modifiers);
        EXPECT_EQ(done, c.done) << c.why;
        done.clear();
        send(QEvent::KeyPress, c.key, c.modifiers);
        send(QEvent::KeyRelease, c.key, c.modifiers);
        EXPECT_EQ(done, c.done) << c.why << " (pressed in the window)";
    }
}

TEST_F(FormKeys, AKeyThatWentDownElsewhereDoesNothing)
{
    // A release with no press before it in the window.
    send(QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(done, "") << "the Escape that closed a dialog";
}

TEST_F(FormKeys, TheWheelStepsByWholeNotchesWhileAPictureIsShown)
{
    // -60 is half of a 120 notch, so nothing happens yet. The second -60 completes the notch, and
    // a negative delta steps on (N).
    wheel(-60);
    EXPECT_EQ(done, "");
    wheel(-60);
    EXPECT_EQ(done, "N");
    // 240 is two whole notches in the positive direction, so two steps back follow.
    wheel(240);
    EXPECT_EQ(done, "NPP");
    // With no picture shown, neither a full notch nor WheelDown adds a letter.
    picture = false;
    wheel(-120);
    keys->WheelDown();
    EXPECT_EQ(done, "NPP");
}

} // namespace
} // namespace morvel::test

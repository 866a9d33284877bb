#pragma once
// Keys and clicks as a user makes them, for a program on an X server: its
// windows are found by process id and title, given the focus, and sent key
// and button events.

#include <sys/types.h>

#include <string>

typedef struct _XDisplay Display;

namespace morvel::test {

class TXKeys {
public:
    explicit TXKeys(const std::string& display);
    ~TXKeys();
    TXKeys(const TXKeys&) = delete;
    TXKeys& operator=(const TXKeys&) = delete;

    bool Connected() const { return display_ != nullptr; }

    // Waits until process Pid shows a window whose title contains Title;
    // that window takes the focus. False when none shows in time.
    bool FocusWindow(pid_t pid, const std::string& title, int timeoutMs);
    // Types Text into the focused window, one key a character (letters,
    // digits and a few signs).
    void Type(const std::string& text);
    // One key by its X name ("Return", "n"), with Ctrl when asked.
    void Press(const std::string& keyName, bool control = false);
    // A click of the left button at X, Y of the focused window.
    void Click(int x, int y);
    // The close button of the focused window, as a window manager passes it
    // on; true once process Pid shows it no more.
    bool CloseWindow(pid_t pid, const std::string& title, int timeoutMs);

private:
    unsigned long findWindow(pid_t pid, const std::string& title);

    Display* display_ = nullptr;
    unsigned long window_ = 0;
};

} // namespace morvel::test

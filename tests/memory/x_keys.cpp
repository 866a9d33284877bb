/*
 * Drives a program's windows on an X server as a user would, over an Xlib connection opened in the
 * constructor and closed in the destructor. findWindow scans the root's top-level children for a
 * viewable window whose _NET_WM_PID equals the process id and whose _NET_WM_NAME contains the
 * title. FocusWindow and CloseWindow poll it every 50 ms until their deadline. FocusWindow stores
 * the window it found, and Press, Click and CloseWindow send synthetic events to that stored
 * window, so a successful FocusWindow must come first. Each sender calls XSync, so the server has
 * taken its events before the call returns.
 */
#include "tests/memory/x_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string_view>
#include <thread>

namespace morvel::test {

namespace {

// Poll interval of every wait; FocusWindow and Click also pause four of them (200 ms) for the
// program to react.
constexpr auto kPoll = std::chrono::milliseconds(50);

// Turns a character into the keysym name XStringToKeysym accepts: letters and digits are their own
// names, '-' becomes "minus", and any other character is passed as itself.
std::string keyNameOf(char c)
{
    switch (c) {
    case '-':
        return "minus";
    case '.':
        return "period";
    case ' ':
        return "space";
    default:
        return std::string(1, c);
    }
}

} // namespace

// Null when the display cannot be opened, which Connected reports.
TXKeys::TXKeys(const std::string& display) : display_(XOpenDisplay(display.c_str()))
{}

TXKeys::~TXKeys()
{
    if (display_)
        XCloseDisplay(display_);
}

unsigned long TXKeys::findWindow(pid_t pid, const std::string& title)
{
    // With only_if_exists True, the atom is None when no client has interned it yet, and then no
    // window can match.
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
    const Atom nameAtom = XInternAtom(display_, "_NET_WM_NAME", True);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root's direct children are examined, not their descendants.
    if (pidAtom == None || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes{};
        // Unmapped windows are skipped, so CloseWindow counts a window that was only unmapped as
        // gone.
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) != Success ||
            value == nullptr)
            continue;
        // Xlib returns format-32 property data as an array of C long whatever the platform, hence
        // the unsigned long read; one item is one pid.
        const bool ours = items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid;
        XFree(value);
        if (!ours)
            continue;
        value = nullptr;
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        // Reads up to 1024 32-bit units (4096 bytes) of the title. The match is a substring, so "
        // - a.cxt" matches any title that contains it.
        if (nameAtom != None &&
            XGetWindowProperty(display_, children[i], nameAtom, 0, 1024, False, utf8, &type, &format, &items, &after,
                               &value) == Success &&
            value != nullptr) {
            if (std::string_view(reinterpret_cast<char*>(value), items).find(title) != std::string_view::npos)
                found = children[i];
            XFree(value);
        }
    }
    if (children)
        XFree(children);
    return found;
}

bool TXKeys::FocusWindow(pid_t pid, const std::string& title, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (const unsigned long window = findWindow(pid, title)) {
            window_ = window;
            // The focus is set directly, and RevertToParent hands it to the parent if the window
            // goes.
            XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
            XSync(display_, False);
            std::this_thread::sleep_for(4 * kPoll); // the program takes the focus
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

void TXKeys::Press(const std::string& keyName, bool control)
{
    const KeySym symbol = XStringToKeysym(keyName.c_str());
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    bool shifted = false;
    // A keysym found only on the key's shifted level needs Shift in the state. For "A", level 0 of
    // its keycode gives "a" and level 1 gives "A", so shifted becomes true.
    if (symbol != NoSymbol && XkbKeycodeToKeysym(display_, code, 0, 0) != symbol)
        shifted = XkbKeycodeToKeysym(display_, code, 0, 1) == symbol;
    XKeyEvent event{};
    event.display = display_;
    event.window = window_;
    event.root = DefaultRootWindow(display_);
    event.subwindow = None;
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = code;
    event.state = (control ? ControlMask : 0) | (shifted ? ShiftMask : 0);
    for (const int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display_, window_, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    }
    XSync(display_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void TXKeys::Click(int x, int y)
{
    Window child = None;
    int rootX = 0, rootY = 0;
    // Root coordinates fill the x_root and y_root fields of the motion and button events.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XEvent event{};
    // The pointer comes first, as a hand moves it there: a link knows itself
    // by the move.
    XMotionEvent& motion = event.xmotion;
    motion.type = MotionNotify;
    motion.display = display_;
    motion.window = window_;
    motion.root = DefaultRootWindow(display_);
    motion.time = CurrentTime;
    motion.x = x;
    motion.y = y;
    motion.x_root = rootX;
    motion.y_root = rootY;
    motion.same_screen = True;
    XSendEvent(display_, window_, True, PointerMotionMask, &event);
    XSync(display_, False);
    std::this_thread::sleep_for(4 * kPoll);
    for (const int type : {ButtonPress, ButtonRelease}) {
        XButtonEvent& button = event.xbutton;
        button = XButtonEvent{};
        button.type = type;
        button.display = display_;
        button.window = window_;
        button.root = DefaultRootWindow(display_);
        button.time = CurrentTime;
        button.x = x;
        button.y = y;
        button.x_root = rootX;
        button.y_root = rootY;
        button.button = Button1;
        // The release carries Button1Mask because the button is still down just before it is let
        // go.
        button.state = type == ButtonRelease ? Button1Mask : 0;
        button.same_screen = True;
        XSendEvent(display_, window_, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(display_, False);
        std::this_thread::sleep_for(kPoll);
    }
}

bool TXKeys::CloseWindow(pid_t pid, const std::string& title, int timeoutMs)
{
    // WM_PROTOCOLS with WM_DELETE_WINDOW in data.l[0] is the close request. With an empty event
    // mask, XSendEvent delivers it to the client that created the window.
    XClientMessageEvent event{};
    event.type = ClientMessage;
    event.display = display_;
    event.window = window_;
    event.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.format = 32;
    event.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.data.l[1] = CurrentTime;
    XSendEvent(display_, window_, False, NoEventMask, reinterpret_cast<XEvent*>(&event));
    XSync(display_, False);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        if (findWindow(pid, title) == 0)
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

void TXKeys::Type(const std::string& text)
{
    // Each character is one Press without Ctrl, so only characters the keyboard map holds arrive.
    for (const char c : text)
        Press(keyNameOf(c));
}

} // namespace morvel::test

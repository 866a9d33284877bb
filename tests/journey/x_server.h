#pragma once
// A private X server for tests that need a real window system: Xvfb on a
// display number it chooses itself, stopped with the object; and a window
// manager on it for roads whose faults only a managed window shows.

#include <string>

namespace morvel::test {

class TXvfb {
public:
    TXvfb() = default;
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;
    ~TXvfb();

    // Starts the server; false with Problem() set when there is none to start
    // or it does not come up.
    bool Start();
    // ":N" once started.
    const std::string& Display() const { return display_; }
    const std::string& Problem() const { return problem_; }

private:
    int pid_ = -1;
    std::string display_;
    std::string problem_;
};

// A small window manager (openbox) on a display, ended with the object.
class TWindowManager {
public:
    TWindowManager() = default;
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;
    ~TWindowManager();

    // Starts it on Display and waits until it manages the screen; false with
    // Problem() set when it or the X tools the tests use are missing.
    bool Start(const std::string& display);
    const std::string& Problem() const { return problem_; }

private:
    int pid_ = -1;
    std::string problem_;
};

} // namespace morvel::test

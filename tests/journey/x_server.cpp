/*
 * Starts and stops the private X server and window manager the journey tests run on. TXvfb::Start
 * forks Xvfb with -displayfd, reads back through a pipe the display number the server chose, and
 * keeps it as ":N". TWindowManager::Start forks openbox on a given display, then polls the root
 * window with xprop until openbox has announced itself. Each class keeps its child's pid, and each
 * destructor sends SIGTERM to that child and reaps it. A failed start leaves its reason in
 * Problem() and returns false.
 */
#include "tests/journey/x_server.h"

#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace morvel::test {

namespace {

// Bounds each wait: for Xvfb to write its number, for one xprop run, and for openbox to claim the
// screen, which is polled in 50 ms steps, so at most 200 tries.
constexpr int kStartTimeoutMs = 10000;

// The output of `xprop -root -display DISPLAY PROPERTY`.
std::string rootProperty(const std::string& display, const char* property)
{
    // Runs xprop to completion and returns what it printed; a failed or timed-out run gives empty
    // or partial text, which the caller's search simply does not match.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), QString::fromStdString(display),
                                          QStringLiteral("-root"), QString::fromLatin1(property)});
    xprop.waitForFinished(kStartTimeoutMs);
    return xprop.readAllStandardOutput().toStdString();
}

} // namespace

bool TXvfb::Start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        problem_ = "no Xvfb binary on the PATH";
        return false;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        problem_ = "cannot make a pipe for Xvfb";
        return false;
    }
    const std::string path = program.toStdString();
    // The write end's number goes to Xvfb as text; the forked child inherits the descriptor itself
    // because the pipe is not made close-on-exec.
    const std::string fd = std::to_string(pipeFds[1]);
    pid_ = ::fork();
    // In the child: close the read end, silence output, exec. If exec fails, _exit(127) closes the
    // child's write end, so the parent's read sees end of file and reports that Xvfb did not come
    // up.
    if (pid_ == 0) {
        ::close(pipeFds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        // The server writes the display number it took to this descriptor.
        ::execl(path.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        problem_ = "cannot start Xvfb";
        return false;
    }
    std::string number;
    pollfd watch{pipeFds[0], POLLIN, 0};
    // Reads until a newline ends the number, poll times out or the pipe closes; each poll waits up
    // to the full timeout again.
    while (number.find('\n') == std::string::npos && ::poll(&watch, 1, kStartTimeoutMs) > 0) {
        char buffer[16];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
    // Xvfb writes e.g. "99\n"; stripping the line ending leaves "99", so Display() becomes ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
        number.pop_back();
    if (number.empty()) {
        problem_ = "Xvfb did not come up";
        return false;
    }
    display_ = ":" + number;
    return true;
}

TXvfb::~TXvfb()
{
    // pid_ is -1 or negative when no child was forked, so nothing is killed; waitpid blocks until
    // the server has exited.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool TWindowManager::Start(const std::string& display)
{
    // These tools are the ones the tests run against the display; a missing one fails Start before
    // any process is forked.
    for (const char* tool : {"xprop", "xwininfo", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            problem_ = std::string("no ") + tool + " on the PATH";
            return false;
        }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        problem_ = "no openbox on the PATH";
        return false;
    }
    const std::string path = program.toStdString();
    pid_ = ::fork();
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        ::execl(path.c_str(), "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        problem_ = "cannot start openbox";
        return false;
    }
    // It manages the screen once it has named its check window on the root.
    for (int waited = 0; waited < kStartTimeoutMs; waited += 50) {
        // openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen, and
        // xprop prints "window id" only when that property exists.
        if (rootProperty(display, "_NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos)
            return true;
        QThread::msleep(50);
    }
    problem_ = "openbox did not come up";
    return false;
}

TWindowManager::~TWindowManager()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

} // namespace morvel::test

#include "tests/journey/x_server.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace morvel::test {

namespace {

constexpr int kStartTimeoutMs = 10000;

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
    const std::string fd = std::to_string(pipeFds[1]);
    pid_ = ::fork();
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
    while (number.find('\n') == std::string::npos && ::poll(&watch, 1, kStartTimeoutMs) > 0) {
        char buffer[16];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<size_t>(got));
    }
    ::close(pipeFds[0]);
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
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

} // namespace morvel::test

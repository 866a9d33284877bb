// The new user's second walk, with the real program under a real window
// manager: the first command from another folder, a window closed from full
// screen that a second start brings back, a Delete that Enter does not
// carry out, and a big text that shows at once. Keys go through the X
// server's test extension, as a keyboard sends them, to the focused window.
#include "components/base/display_key.h"
#include "tests/common/installed_program.h"
#include "tests/common/program_environment.h"
#include "tests/components/scratch_folder.h"
#include "tests/journey/x_server.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kWaitMs = 60000; // a start on a busy machine, under the sanitizers too
const char* const kCaption = "Morvel V 0.07a (Freeware)";

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QThread::msleep(50);
    }
    return true;
}

class SecondWalk : public ::testing::Test {
protected:
    // One window manager for the walk: one that starts while another ends
    // may not yet manage the screen.
    static inline std::unique_ptr<TWindowManager> windowManager;
    static inline std::string display;

    static void SetUpTestSuite()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform == nullptr || std::string(platform) != "xcb" || std::getenv("DISPLAY") == nullptr)
            return;
        display = std::getenv("DISPLAY");
        windowManager = std::make_unique<TWindowManager>();
        windowManager->Start(display);
    }

    static void TearDownTestSuite() { windowManager.reset(); }

    ScratchFolder dir;
    // The password block lives only on a memory file system.
    MemoryRuntimeFolder runtime{dir / "run"};
    std::vector<std::unique_ptr<QProcess>> started;

    void SetUp() override
    {
        if (!windowManager)
            GTEST_SKIP() << "no real X server for the walk";
        if (!windowManager->Problem().empty())
            GTEST_SKIP() << "no window manager for the walk: " << windowManager->Problem();
        for (const char* folder : {"prog", "run", "files", "tmp", "elsewhere"})
            fs::create_directories(dir / folder);
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        InstallProgram(dir / "prog");
        writeFile(dir / "prog/Morvel.ini", "[Init]\r\nRetainPW=10\r\n");
    }

    void TearDown() override
    {
        for (const auto& process : started)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
    }

    QProcessEnvironment environment() const
    {
        TEnvironmentValues values = TestPlace(display, dir / "run", dir / "config");
        values.insert(values.end(), {{"QT_QPA_PLATFORM", "xcb"}, {"TMPDIR", dir / "tmp"}});
        return ProgramProcessEnvironment(values);
    }

    QProcess& start(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                    const std::string& workingDirectory = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingDirectory.empty())
            process->setWorkingDirectory(QString::fromStdString(workingDirectory));
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs)) << program.toStdString();
        started.push_back(std::move(process));
        return *started.back();
    }

    QProcess& startProgram(const std::string& file, const QProcessEnvironment& env)
    {
        return start(QString::fromStdString(dir / "prog/morvel"), {QString::fromStdString(file)}, env);
    }

    // What an X tool prints.
    std::string tool(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.waitForFinished(kWaitMs);
        return process.readAllStandardOutput().toStdString();
    }

    // The process's windows on the screen (with Title: those whose title
    // begins with it), one id a line.
    std::string windowsOf(const QProcess& process, const QString& title = {}) const
    {
        QStringList arguments{"search", "--onlyvisible", "--pid", QString::number(process.processId())};
        if (!title.isEmpty())
            arguments << "--name"
                      << "^" + QRegularExpression::escape(title);
        return tool("xdotool", arguments);
    }

    // The question Program asks over Window: a window of its own; empty
    // when none comes.
    std::string questionOf(const QProcess& program, const std::string& window) const
    {
        std::string question;
        waitFor([&] {
            std::istringstream shown(windowsOf(program));
            for (std::string line; std::getline(shown, line);)
                if (!line.empty() && line != window)
                    question = line;
            return !question.empty();
        });
        return question;
    }

    std::string waitForWindow(const QProcess& process, const QString& title) const
    {
        std::string window;
        waitFor([&] {
            const std::string found = windowsOf(process, title);
            window = found.substr(0, found.find('\n'));
            return !window.empty();
        });
        return window;
    }

    // "IsViewable", "IsUnMapped" or "IsUnviewable".
    std::string mapState(const std::string& window) const
    {
        const std::string info = tool("xwininfo", {"-id", QString::fromStdString(window)});
        const std::size_t at = info.find("Map State: ");
        return at == std::string::npos ? std::string() : info.substr(at + 11, info.find('\n', at) - at - 11);
    }

    std::string property(const std::string& window, const char* name) const
    {
        return tool("xprop", {"-id", QString::fromStdString(window), QString::fromLatin1(name)});
    }

    void press(const char* key) const { tool("xdotool", {"key", QString::fromLatin1(key)}); }

    void focus(const std::string& window) const
    {
        tool("xdotool", {"windowactivate", "--sync", QString::fromStdString(window)});
    }

    std::string block() const
    {
        const std::string text = readFile(dir / ("run/Morvel_MemShare@" + DisplayKeyOf(display, "")));
        return text.substr(0, text.find('\0'));
    }
};

TEST_F(SecondWalk, TheFirstCommandShowsARelativeFileFromAnotherFolder)
{
    // The script in a project folder of its own, the program already built
    // there, and stand-ins for the package query and the build tool: the
    // walk is about which file the program is given and what gets built.
    fs::create_directories(dir / "project/build/bin");
    fs::copy_file(MORVEL_SOURCE_DIR "/build.sh", dir / "project/build.sh");
    InstallProgram(dir / "project/build/bin");
    fs::create_directories(dir / "stubs");
    writeFile(dir / "stubs/cmake", "#!/bin/sh\necho \"$@\" >> \"$BUILD_LOG\"\n");
    writeFile(dir / "stubs/dpkg-query", "#!/bin/sh\nprintf 'install ok installed'\n");
    for (const char* stub : {"stubs/cmake", "stubs/dpkg-query"})
        ::chmod((dir / stub).c_str(), 0755);
    writeFile(dir / "elsewhere/holiday notes.txt", "Packed the tent.\nBought the tickets.\n");

    QProcessEnvironment env = environment();
    env.insert("PATH", QString::fromStdString(dir / "stubs") + ":" + env.value("PATH"));
    env.insert("BUILD_LOG", QString::fromStdString(dir / "build.log"));
    env.insert("MORVEL_EXIT_AFTER_START", "1");
    QProcess& run = start("bash", {QString::fromStdString(dir / "project/build.sh"), "run", "holiday notes.txt"}, env,
                          dir / "elsewhere");
    ASSERT_TRUE(run.waitForFinished(kWaitMs));
    const std::string output = run.readAllStandardOutput().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output;
    EXPECT_NE(output.find("caption=" + std::string(kCaption) + " - holiday notes.txt\n"), std::string::npos) << output;
    EXPECT_NE(output.find("pane=text\n"), std::string::npos) << output;
    EXPECT_NE(output.find("line=Packed the tent.\n"), std::string::npos) << output;
    // Only the program is built, without the test toolchain.
    const std::string log = readFile(dir / "build.log");
    EXPECT_NE(log.find("-DMORVEL_TESTS=OFF"), std::string::npos) << log;
    EXPECT_NE(log.find("--target morvel"), std::string::npos) << log;
}

TEST_F(SecondWalk, AWindowClosedFromFullScreenComesBackAtTheNextStart)
{
    writeFile(dir / "files/first.txt", "first\n");
    writeFile(dir / "files/second.txt", "second\n");
    QProcess& first = startProgram(dir / "files/first.txt", environment());
    const std::string window = waitForWindow(first, kCaption);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitFor([&] { return mapState(window) == "IsViewable"; }));
    focus(window);

    press("F12");
    ASSERT_TRUE(waitFor([&] { return property(window, "_NET_WM_STATE").find("FULLSCREEN") != std::string::npos; }));
    press("Escape");
    // It hides and lingers, keeping the password for the next start.
    ASSERT_TRUE(waitFor([&] { return block().find("EXITING=TRUE\r\n") != std::string::npos; }));
    ASSERT_TRUE(waitFor([&] { return mapState(window) != "IsViewable"; }));
    EXPECT_EQ(first.state(), QProcess::Running);

    QProcess& second = startProgram(dir / "files/second.txt", environment());
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    // Shown, not minimised, no longer in full screen, with the file handed over.
    EXPECT_TRUE(waitFor([&] {
        return mapState(window) == "IsViewable" && property(window, "WM_NAME").find("second.txt") != std::string::npos;
    })) << mapState(window)
        << " " << property(window, "WM_NAME");
    const std::string state = property(window, "_NET_WM_STATE");
    EXPECT_EQ(state.find("HIDDEN"), std::string::npos) << state;
    EXPECT_EQ(state.find("FULLSCREEN"), std::string::npos) << state;
    EXPECT_NE(property(window, "WM_STATE").find("Normal"), std::string::npos) << property(window, "WM_STATE");
    // Raised and focused.
    EXPECT_TRUE(waitFor([&] {
        const std::string active = tool("xdotool", {"getactivewindow"});
        return active.substr(0, active.find('\n')) == window;
    }));
}

// Closed from full screen, the window keeps the place it had before it:
// no round moves it by its border.
TEST_F(SecondWalk, FullScreenEscAndStartAgainKeepTheStoredPlace)
{
    // Without the linger, Esc ends the program and each start is a new one.
    writeFile(dir / "prog/Morvel.ini", "[Init]\r\nRetainPW=0\r\n");
    writeFile(dir / "files/notes.txt", "notes\n");
    const auto storedPlace = [this] {
        const std::string ini = readFile(dir / "prog/Morvel.ini");
        const std::size_t at = ini.find("\nNormPos=");
        return at == std::string::npos ? std::string() : ini.substr(at + 9, ini.find_first_of("\r\n", at + 9) - at - 9);
    };
    const auto round = [&](bool fullScreen) {
        QProcess& program = startProgram(dir / "files/notes.txt", environment());
        const std::string window = waitForWindow(program, kCaption);
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(waitFor([&] { return mapState(window) == "IsViewable"; }));
        focus(window);
        if (fullScreen) {
            press("F12");
            ASSERT_TRUE(
                waitFor([&] { return property(window, "_NET_WM_STATE").find("FULLSCREEN") != std::string::npos; }));
        }
        press("Escape");
        ASSERT_TRUE(program.waitForFinished(kWaitMs));
    };
    round(false);
    const std::string normal = storedPlace();
    ASSERT_FALSE(normal.empty());
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        round(true);
        EXPECT_EQ(storedPlace(), normal);
    }
}

// AutoSize with zoom out: a picture larger than the screen is fitted to a
// window that the window manager's frame leaves wholly on the screen, so no
// part of the picture (nor the status bar) is out of reach.
TEST_F(SecondWalk, AutoSizeFitsAPictureLargerThanTheScreenWithinIt)
{
    writeFile(dir / "prog/Morvel.ini", "[Init]\r\nRetainPW=0\r\nAutoSize=1\r\nZoomOutToFit=1\r\n");
    QImage big(2600, 2000, QImage::Format_RGB32);
    big.fill(QColor(40, 120, 200));
    ASSERT_TRUE(big.save(QString::fromStdString(dir / "files/big.bmp")));
    QProcess& program = startProgram(dir / "files/big.bmp", environment());
    const std::string window = waitForWindow(program, kCaption);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitFor([&] { return mapState(window) == "IsViewable"; }));
    const auto number = [](const std::string& info, const char* key) {
        const std::size_t at = info.find(key);
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(key));
    };
    std::string info;
    EXPECT_TRUE(waitFor(
        [&] {
            info = tool("xwininfo", {"-id", QString::fromStdString(window)});
            const int bottom = number(info, "Absolute upper-left Y:") + number(info, "Height:");
            const int right = number(info, "Absolute upper-left X:") + number(info, "Width:");
            return bottom <= 1024 && right <= 1280 && number(info, "Width:") > 640;
        },
        5000))
        << info;
}

TEST_F(SecondWalk, DeleteThenEnterKeepsTheFile)
{
    writeFile(dir / "files/keep me.txt", "precious\n");
    QProcess& program = startProgram(dir / "files/keep me.txt", environment());
    const std::string window = waitForWindow(program, kCaption);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitFor([&] { return mapState(window) == "IsViewable"; }));
    focus(window);

    press("Delete");
    const std::string question = questionOf(program, window);
    ASSERT_FALSE(question.empty());
    focus(question);
    press("Return");
    EXPECT_TRUE(waitFor([&] { return mapState(question) != "IsViewable"; }));
    EXPECT_EQ(readFile(dir / "files/keep me.txt"), "precious\n");
    EXPECT_EQ(program.state(), QProcess::Running);
}

// A backup made of hard links: Delete answered Yes takes the name shown and
// leaves the contents to the other name.
TEST_F(SecondWalk, DeleteOfAHardLinkedFileLeavesTheOtherName)
{
    const std::string contents = "the only copy of these words\n";
    writeFile(dir / "files/h1.txt", contents);
    fs::create_hard_link(dir / "files/h1.txt", dir / "files/h2.txt");
    QProcess& program = startProgram(dir / "files/h1.txt", environment());
    const std::string window = waitForWindow(program, kCaption);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitFor([&] { return mapState(window) == "IsViewable"; }));
    focus(window);

    press("Delete");
    const std::string question = questionOf(program, window);
    ASSERT_FALSE(question.empty());
    focus(question);
    press("y");
    EXPECT_TRUE(waitFor([&] { return !fs::exists(dir / "files/h1.txt"); }));
    EXPECT_EQ(readFile(dir / "files/h2.txt"), contents);
    EXPECT_EQ(program.state(), QProcess::Running);
}

TEST_F(SecondWalk, ABigTextShowsItsFirstScreenAtTheStart)
{
    // 20 MB of numbered lines.
    std::string text;
    for (int line = 1; text.size() < 20u * 1024 * 1024; ++line)
        text += "Line " + std::to_string(line) + " of a long text, with some words to fill it out a little.\n";
    writeFile(dir / "files/big.txt", text);
    QProcessEnvironment env = environment();
    env.insert("MORVEL_EXIT_AFTER_START", "1");
    QProcess& program = startProgram(dir / "files/big.txt", env);
    ASSERT_TRUE(program.waitForFinished(kWaitMs));
    const std::string output = program.readAllStandardOutput().toStdString();
    EXPECT_NE(output.find("pane=text\n"), std::string::npos) << output;
    EXPECT_NE(output.find("line=Line 1 of a long text, with some words to fill it out a little.\n"), std::string::npos)
        << output;
}

// A copy killed while it writes leaves nothing in the target folder: the
// bytes go into an unnamed file that takes its name only when complete.
TEST_F(SecondWalk, ACopyKilledMidWayLeavesNoPartialFile)
{
    // Big enough to be caught while it is written.
    const std::string big = dir / "files/big.dat";
    writeFile(big, "");
    fs::resize_file(big, std::uintmax_t{512} << 20);
    QProcess& program = startProgram(big, environment());
    const std::string window = waitForWindow(program, kCaption);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(waitFor([&] { return mapState(window) == "IsViewable"; }));
    focus(window);

    press("F5");
    const std::string dialog = questionOf(program, window);
    ASSERT_FALSE(dialog.empty());
    focus(dialog);
    tool("xdotool", {"type", "--delay", "0", QString::fromStdString(dir / "elsewhere")});
    press("Return");
    // Killed once its output is open in the target folder.
    const std::string target = dir / "elsewhere";
    const auto writing = [&] {
        std::error_code error;
        const std::string fds = "/proc/" + std::to_string(program.processId()) + "/fd";
        for (const auto& fd : fs::directory_iterator(fds, error))
            if (fs::read_symlink(fd.path(), error).string().starts_with(target + "/"))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(writing));
    program.kill();
    program.waitForFinished();

    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(target))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{});
}

} // namespace
} // namespace morvel::test

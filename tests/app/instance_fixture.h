#pragma once
// Started copies of the real program: each test has its own runtime folder
// (shared block and DDE socket) and its own program folder (Morvel.ini and
// the work folder) holding a hard link to the built program, which takes the
// folder it was started from as its own.

#include "app/window/share_map_values.h"
#include "components/widgets/share_map/share_map.h"
#include "crypto/managers.h"
#include "tests/common/byte_arguments.h"
#include "tests/common/installed_program.h"
#include "tests/common/program_environment.h"
#include "tests/components/scratch_folder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace morvel::test {

namespace fs = std::filesystem;

inline constexpr int kLongWaitMs = 60000; // a start under the sanitizers on a busy machine
inline constexpr const char* kPassword = "secret";
inline constexpr const char* kHashName = "Message Digest 4";
inline constexpr const char* kCipherName = "Blowfish";

inline std::string libraryCoding(const std::string& file, const std::string& out, const char* hashName = kHashName,
                                 const char* cipherName = kCipherName)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    hashes.SetAlgorithm(hashName);
    ciphers.SetAlgorithm(cipherName);
    ciphers.InitKey(kPassword);
    ciphers.EncodeFileTo(file, out);
    return readFile(out);
}

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kLongWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QThread::msleep(10);
    }
    return true;
}

// One started program and everything it printed so far.
class Instance {
public:
    explicit Instance(std::unique_ptr<QProcess> process) : process_(std::move(process)) {}
    ~Instance()
    {
        if (process_->state() != QProcess::NotRunning) {
            process_->kill();
            process_->waitForFinished();
        }
    }

    const std::string& Output()
    {
        // Takes what waits in the pipe without an event loop.
        if (process_->state() == QProcess::Running)
            process_->waitForReadyRead(0);
        output_ += process_->readAllStandardOutput().toStdString();
        return output_;
    }

    bool WaitForOutput(const std::string& text, int timeoutMs = kLongWaitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (Output().find(text) == std::string::npos) {
            if (process_->state() == QProcess::NotRunning || clock.hasExpired(timeoutMs))
                return Output().find(text) != std::string::npos;
            process_->waitForReadyRead(100);
        }
        return true;
    }

    // The exit code, or -1 when it crashed or did not end in time.
    int WaitForExit(int timeoutMs = kLongWaitMs)
    {
        if (!process_->waitForFinished(timeoutMs))
            return -1;
        Output();
        return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
    }

    bool Running() const { return process_->state() != QProcess::NotRunning; }
    // A line for the program's stdin (see MORVEL_END_ON_INPUT).
    void Write(const std::string& line)
    {
        process_->write(line.data(), static_cast<qint64>(line.size()));
        process_->waitForBytesWritten(kLongWaitMs);
    }
    // A real signal, as the system or a user's kill sends it.
    void Signal(int signalNumber) const { ::kill(Pid(), signalNumber); }
    pid_t Pid() const { return static_cast<pid_t>(process_->processId()); }

private:
    std::unique_ptr<QProcess> process_;
    std::string output_;
};

class Instances : public ::testing::Test {
protected:
    // The display of the test's programs, which run offscreen; this process
    // names their shared block by it as they do.
    TVariableInUse displayInUse{"DISPLAY", std::string(kOffscreenDisplay)};
    TVariableInUse noWayland{"WAYLAND_DISPLAY", std::nullopt};
    ScratchFolder dir;
    MemoryRuntimeFolder runtime{dir / "run"};
    // This process joins the shared block of the test too.
    RuntimeFolderInUse runtimeInUse{dir / "run"};
    std::string program;

    void SetUp() override
    {
        for (const char* folder : {"prog", "files", "tmp"})
            fs::create_directories(dir / folder);
        program = InstallProgram(dir / "prog");
    }

    void writeSettings(int retainSeconds)
    {
        writeFile(dir / "prog/Morvel.ini", "[Init]\r\nRetainPW=" + std::to_string(retainSeconds) + "\r\n");
    }

    std::string settings() const { return readFile(dir / "prog/Morvel.ini"); }

    std::string initSection() const
    {
        const std::string text = settings();
        const std::size_t start = text.find("[Init]");
        return start == std::string::npos ? std::string() : text.substr(start, text.find("\r\n[", start) - start);
    }

    // The shared block's text as the instances see it; empty when gone.
    std::string block() const
    {
        const std::string text = readFile(dir / ("run/" + InstanceMapName()));
        return text.substr(0, text.find('\0'));
    }

    bool lingering() const { return block().find("EXITING=TRUE\r\n") != std::string::npos; }

    // ChildSetUp runs in the started process before the program (limits).
    std::unique_ptr<Instance> start(const QStringList& arguments, const std::vector<const char*>& hooks = {},
                                    const std::string& workingDirectory = {},
                                    const std::function<void()>& childSetUp = {})
    {
        auto process = std::make_unique<QProcess>();
        // A hook is NAME (set to 1) or NAME=VALUE; it comes first, and so
        // wins over the test's own values (a DISPLAY of its own).
        TEnvironmentValues values;
        for (const std::string hook : hooks) {
            const std::size_t equals = hook.find('=');
            values.emplace_back(hook.substr(0, equals), equals == std::string::npos ? "1" : hook.substr(equals + 1));
        }
        for (auto& value : TestPlace(kOffscreenDisplay, dir / "run", dir / "config"))
            values.push_back(std::move(value));
        values.insert(values.end(), {{"QT_QPA_PLATFORM", "offscreen"}, {"TMPDIR", dir / "tmp"}});
        process->setProcessEnvironment(ProgramProcessEnvironment(values));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingDirectory.empty())
            process->setWorkingDirectory(QString::fromStdString(workingDirectory));
        if (childSetUp)
            process->setChildProcessModifier(childSetUp);
        process->start(QString::fromStdString(program), arguments);
        EXPECT_TRUE(process->waitForStarted(kLongWaitMs)) << program;
        return std::make_unique<Instance>(std::move(process));
    }

    // As start, with arguments given as bytes (see ShellArgumentsAsBytes).
    std::unique_ptr<Instance> startWithBytes(const std::vector<std::string>& arguments,
                                             const std::vector<const char*>& hooks = {})
    {
        const std::string installed = program;
        program = kByteShell;
        auto started = start(ShellArgumentsAsBytes(installed, arguments), hooks);
        program = installed;
        return started;
    }

    // An instance that ran before and published its password: this process.
    // Without the algorithms the block names none, and a start takes them
    // from its settings. Confirmed: the password was typed twice or proven
    // there, so it may encrypt.
    std::unique_ptr<TShareMap> publishPassword(QWidget& owner, bool withAlgorithms = true,
                                               const char* password = kPassword, bool confirmed = true)
    {
        auto map = std::make_unique<TShareMap>(&owner);
        OpenInstanceMap(*map);
        map->SetMapValue("PW", password);
        if (confirmed)
            map->SetMapValue("PWOK", "TRUE");
        if (withAlgorithms) {
            map->SetMapValue("mHA", kHashName);
            map->SetMapValue("mCA", kCipherName);
        }
        map->PublishStrings();
        return map;
    }

    static QString dde(const char* verb, const std::string& path)
    {
        return QString::fromStdString(std::string("[") + verb + "(\"" + path + "\")]");
    }
};

} // namespace morvel::test

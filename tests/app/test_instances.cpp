// Several instances of the real program at once: the password kept by the
// shared block, the hand-over to a lingering instance, the settings saved at
// the real end, and the DDE commands from the shell's side.
//
// Each test has its own runtime folder (shared block and DDE socket) and its
// own program folder (Morvel.ini and the work folder) holding a hard link to
// the built program, which takes the folder it was started from as its own.

#include "components/share_map.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLongWaitMs = 60000; // a start under the sanitizers on a busy machine
constexpr const char* kPassword = "secret";
constexpr const char* kHashName = "Message Digest 4";
constexpr const char* kCipherName = "Blowfish";

std::string libraryCoding(const std::string& file, const std::string& out)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    hashes.SetAlgorithm(kHashName);
    ciphers.SetAlgorithm(kCipherName);
    ciphers.InitKey(kPassword);
    ciphers.EncodeFileTo(file, out);
    return readFile(out);
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kLongWaitMs)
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

private:
    std::unique_ptr<QProcess> process_;
    std::string output_;
};

class Instances : public ::testing::Test {
protected:
    ScratchFolder dir;
    std::string program;
    std::optional<std::string> savedRuntime;

    void SetUp() override
    {
        for (const char* folder : {"prog", "run", "files"})
            fs::create_directories(dir / folder);
        fs::permissions(dir / "run", fs::perms::owner_all, fs::perm_options::replace);
        // This process joins the shared block of the test too.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            savedRuntime = runtime;
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        program = dir / "prog/morvel";
        std::error_code error;
        fs::create_hard_link(MORVEL_BIN_DIR "/morvel", program, error);
        if (error)
            fs::copy_file(MORVEL_BIN_DIR "/morvel", program);
    }

    void TearDown() override
    {
        if (savedRuntime)
            ::setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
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
        const std::string text = readFile(dir / "run/Morvel_MemShare");
        return text.substr(0, text.find('\0'));
    }

    bool lingering() const { return block().find("EXITING=TRUE\r\n") != std::string::npos; }

    std::unique_ptr<Instance> start(const QStringList& arguments, const std::vector<const char*>& hooks = {},
                                    const std::string& workingDirectory = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QStringLiteral("MORVEL_")))
                env.remove(name);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir / "run"));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir / "config"));
        for (const char* hook : hooks)
            env.insert(QString::fromLatin1(hook), "1");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingDirectory.empty())
            process->setWorkingDirectory(QString::fromStdString(workingDirectory));
        process->start(QString::fromStdString(program), arguments);
        EXPECT_TRUE(process->waitForStarted(kLongWaitMs)) << program;
        return std::make_unique<Instance>(std::move(process));
    }

    // An instance that ran before and published its password: this process.
    std::unique_ptr<TShareMap> publishPassword(QWidget& owner)
    {
        auto map = std::make_unique<TShareMap>(&owner);
        map->SetMapName("Morvel_MemShare");
        map->SetMaxSize(4096);
        map->SetAutoSynchronize(false);
        map->OpenMap();
        map->SetMapValue("PW", kPassword);
        map->SetMapValue("mHA", kHashName);
        map->SetMapValue("mCA", kCipherName);
        map->PublishStrings();
        return map;
    }

    static QString dde(const char* verb, const std::string& path)
    {
        return QString::fromStdString(std::string("[") + verb + "(\"" + path + "\")]");
    }
};

TEST_F(Instances, ASecondStartTakesOverThePassword)
{
    writeSettings(0);
    const std::string plain = dir / "secret.txt";
    writeFile(plain, "secret words\n");
    libraryCoding(plain, dir / "files/secret.cxt");

    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner);
    auto first = start({});
    ASSERT_TRUE(waitUntil([&map] { return map->InstanceCount() == 2; }));
    map.reset(); // the first instance alone keeps the block

    auto second = start({QString::fromStdString(dir / "files/secret.cxt")}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_NE(second->Output().find("|crypted|"), std::string::npos) << second->Output();
    EXPECT_NE(second->Output().find("pane=text\nline=secret words\nvisible=1\n"), std::string::npos)
        << second->Output();
    EXPECT_TRUE(first->Running());
    EXPECT_EQ(block().find("EXITING"), std::string::npos) << block();
}

TEST_F(Instances, TheLastInstanceLingersThenEndsAndSavesTheSettings)
{
    struct LingerCase {
        const char* why;
        int retainSeconds;
        qint64 leastLifeAfterCloseMs;
    };
    const std::vector<LingerCase> cases = {
        {"lingers RetainPW seconds", 2, 1500},
        {"RetainPW 0 ends at once", 0, 0},
    };
    for (const LingerCase& c : cases) {
        writeSettings(c.retainSeconds);
        auto only = start({}, {"MORVEL_CLOSE_AFTER_START"});
        ASSERT_TRUE(only->WaitForOutput("visible=1\n")) << c.why;
        QElapsedTimer sinceClose;
        sinceClose.start();
        EXPECT_EQ(only->WaitForExit(), 0) << c.why;
        EXPECT_GE(sinceClose.elapsed(), c.leastLifeAfterCloseMs) << c.why;
        for (const char* key : {"Filter=0", "KUVXP6KDS7ZIL=", "FKQHDNM7LA1D8=", "9GEMXP4ADQMVZ="})
            EXPECT_NE(settings().find(key), std::string::npos) << c.why << ": " << key << "\n" << settings();
        EXPECT_FALSE(fs::exists(dir / "run/Morvel_MemShare")) << c.why;
        fs::remove(dir / "prog/Morvel.ini");
    }
}

TEST_F(Instances, StartsDuringTheLingerAreHandedOverToTheLingeringInstance)
{
    // Long enough for a start under the sanitizers on a busy machine.
    writeSettings(10);
    writeFile(dir / "files/shown.txt", "handed over\n");

    auto first = start({}, {"MORVEL_CLOSE_AFTER_START"});
    ASSERT_TRUE(first->WaitForOutput("visible=1\n"));
    ASSERT_TRUE(waitUntil([this] { return lingering(); })) << block();

    // "-DDE" wakes it to serve hidden; it closes by itself 5 s later and
    // lingers again instead of staying hidden for good.
    auto dde = start({"-DDE"});
    EXPECT_EQ(dde->WaitForExit(), 0);
    EXPECT_EQ(dde->Output(), "");
    ASSERT_TRUE(first->WaitForOutput("visible=0\n")) << first->Output();
    EXPECT_FALSE(lingering());
    ASSERT_TRUE(waitUntil([this] { return lingering(); })) << block();

    // A file named relative to the new start's folder.
    const std::string settingsBefore = initSection();
    auto second = start({"shown.txt"}, {"MORVEL_EXIT_AFTER_START"}, dir / "files");
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->Output(), ""); // it showed nothing of its own
    ASSERT_TRUE(first->WaitForOutput("pane=text\nline=handed over\nvisible=1\n")) << first->Output();
    EXPECT_NE(first->Output().find("caption=Morvel V 0.07a (Freeware) - shown.txt\n"), std::string::npos)
        << first->Output();
    EXPECT_NE(first->Output().find("status=" + dir / "files/shown.txt|"), std::string::npos) << first->Output();
    EXPECT_EQ(initSection(), settingsBefore); // the handed-over start saved nothing

    // A start without a file only brings the lingering instance back, still
    // showing that file.
    ASSERT_TRUE(waitUntil([this] { return lingering(); })) << block();
    const std::string before = first->Output();
    const std::string shown = before.substr(before.rfind("caption="));
    auto third = start({}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(third->WaitForExit(), 0);
    EXPECT_EQ(third->Output(), "");
    ASSERT_TRUE(waitUntil([&first, &before, &shown] { return first->Output() == before + shown; }))
        << first->Output();
    EXPECT_TRUE(first->Running());
}

TEST_F(Instances, DdeMacrosCodeBesideTheSourcesAndTheServerEndsAfterTheLast)
{
    writeSettings(10);
    const std::string folder = dir / "files/DIR";
    fs::create_directories(folder + "/sub");
    writeFile(folder + "/a.txt", "first file\n");
    writeFile(folder + "/sub/b.txt", std::string("second\0file\n", 12));
    const std::string expectedA = libraryCoding(folder + "/a.txt", dir / "a.expected");
    const std::string expectedB = libraryCoding(folder + "/sub/b.txt", dir / "b.expected");

    // A running instance keeps the password: no prompt, and the server is not
    // the last instance, so it ends without lingering.
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner);

    // No server runs: the first start serves and runs its macro itself.
    auto server = start({"-DDE", dde("encrypt", folder)}, {"MORVEL_PRINT_MESSAGES"});
    ASSERT_TRUE(server->WaitForOutput("OK\n")) << server->Output();
    EXPECT_EQ(readFile(folder + "/a.cxt"), expectedA);
    EXPECT_EQ(readFile(folder + "/sub/b.cxt"), expectedB);
    const std::string plainA = readFile(folder + "/a.txt");
    const std::string plainB = readFile(folder + "/sub/b.txt");
    fs::remove(folder + "/a.txt");
    fs::remove(folder + "/sub/b.txt");

    // The shell's part: the macro goes to the running server. The desktop
    // action passes the name as an argument of its own.
    auto decrypt = start({"-DDE", "[decrypt(\"", QString::fromStdString(folder), "\")]"});
    EXPECT_EQ(decrypt->WaitForExit(), 0);
    EXPECT_EQ(decrypt->Output(), "OK\n");
    EXPECT_EQ(readFile(folder + "/a.txt"), plainA);
    EXPECT_EQ(readFile(folder + "/sub/b.txt"), plainB);

    // Long enough after the last macro that an end 5 s after it would show.
    QThread::msleep(3000);
    const QString wrong = dde("delete", folder);
    QElapsedTimer sinceLast; // its macro comes later still
    sinceLast.start();
    auto refused = start({"-DDE", wrong});
    EXPECT_EQ(refused->WaitForExit(), 1);
    EXPECT_EQ(refused->Output(), "ERR Wrong DDE message! " + wrong.toStdString() + "\n");
    EXPECT_TRUE(server->WaitForOutput("message=Wrong DDE message! " + wrong.toStdString() + "\n"))
        << server->Output();
    EXPECT_TRUE(fs::exists(folder + "/a.cxt"));

    EXPECT_EQ(server->WaitForExit(), 0);
    EXPECT_GE(sinceLast.elapsed(), 4500);
    EXPECT_FALSE(fs::exists(dir / "run/morvel-System"));
}

} // namespace
} // namespace morvel::test

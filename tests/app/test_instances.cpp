// Several instances of the real program at once: the password kept by the
// shared block, the hand-over to a lingering instance, the settings saved at
// the real end, and the DDE commands from the shell's side.
//
// Each test has its own runtime folder (shared block and DDE socket) and its
// own program folder (Morvel.ini and the work folder) holding a hard link to
// the built program, which takes the folder it was started from as its own.

#include "tests/app/instance_fixture.h"

#include <QFile>

#include <sys/stat.h>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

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

// A termination signal ends the program as Quit does but without the
// linger: the last instance takes the password out of the block with it.
TEST_F(Instances, ATerminationSignalLeavesNoPasswordInTheBlock)
{
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        writeSettings(10);
        QWidget owner;
        std::unique_ptr<TShareMap> map = publishPassword(owner);
        auto only = start({});
        ASSERT_TRUE(waitUntil([&map] { return map->InstanceCount() == 2; }));
        map.reset();
        ASSERT_NE(block().find("PW=secret"), std::string::npos) << block();
        only->Signal(signalNumber);
        EXPECT_EQ(only->WaitForExit(), 0);
        EXPECT_EQ(block().find("PW="), std::string::npos) << block();
        EXPECT_FALSE(fs::exists(dir / ("run/" + InstanceMapName())));
    }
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
        EXPECT_FALSE(fs::exists(dir / ("run/" + InstanceMapName()))) << c.why;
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
    ASSERT_TRUE(waitUntil([&first, &before, &shown] { return first->Output() == before + shown; })) << first->Output();
    EXPECT_TRUE(first->Running());
}

// Made read-only to keep it, the settings file stays as it is through a
// whole run, and the end asks nothing about it.
TEST_F(Instances, AReadOnlySettingsFileIsLeftAsItIs)
{
    writeSettings(0);
    const std::string ini = dir / "prog/Morvel.ini";
    const std::string before = settings();
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    const auto inode = [&ini] {
        struct stat info {};
        return ::stat(ini.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    const ino_t inodeBefore = inode();
    auto only = start({}, {"MORVEL_CLOSE_AFTER_START", "MORVEL_PRINT_MESSAGES"});
    EXPECT_EQ(only->WaitForExit(), 0);
    EXPECT_EQ(only->Output().find("message="), std::string::npos) << only->Output();
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(inode(), inodeBefore);
    EXPECT_EQ(fs::status(ini).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Any name the file system allows: a line end in it reaches the lingering
// instance whole; a path too long for the shared block is shown by the new
// start itself, the lingering instance left as it was.
TEST_F(Instances, OddNamesAreShownWhetherHandedOverOrNot)
{
    writeSettings(10);
    auto first = start({}, {"MORVEL_CLOSE_AFTER_START"});
    ASSERT_TRUE(first->WaitForOutput("visible=1\n"));
    ASSERT_TRUE(waitUntil([this] { return lingering(); })) << block();

    const std::string twoLines = dir / "files/a\nb.txt";
    writeFile(twoLines, "a name of two lines\n");
    auto second = start({QFile::decodeName(twoLines.c_str())}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(second->WaitForExit(), 0);
    EXPECT_EQ(second->Output(), "");
    EXPECT_TRUE(first->WaitForOutput("pane=text\nline=a name of two lines\nvisible=1\n")) << first->Output();
    ASSERT_TRUE(waitUntil([this] { return lingering(); })) << block();

    // Long paths in folders of 200-byte names: one of 4,043 bytes still fits
    // in the block beside the other values, one of 4,090 does not.
    const auto longPath = [this](std::size_t length, const std::string& words) {
        std::string path = dir / "files";
        while (path.size() + 201 < length - 20)
            path += "/" + std::string(200, 'd');
        fs::create_directories(path);
        path += "/" + std::string(length - path.size() - 5, 'f') + ".txt";
        EXPECT_EQ(path.size(), length);
        writeFile(path, words);
        return path;
    };
    const std::string fits = longPath(4043, "a long way down\n");
    auto third = start({QFile::decodeName(fits.c_str())}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(third->WaitForExit(), 0);
    EXPECT_EQ(third->Output(), "");
    EXPECT_TRUE(first->WaitForOutput("pane=text\nline=a long way down\nvisible=1\n")) << first->Output();
    ASSERT_TRUE(waitUntil([this] { return lingering(); })) << block();

    const std::string tooLong = longPath(4090, "further down still\n");
    const std::string before = first->Output();
    auto fourth = start({QFile::decodeName(tooLong.c_str())}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(fourth->WaitForExit(), 0);
    EXPECT_NE(fourth->Output().find("pane=text\nline=further down still\nvisible=1\n"), std::string::npos)
        << fourth->Output();
    EXPECT_TRUE(lingering()) << block();
    EXPECT_EQ(first->Output(), before);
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
    ASSERT_TRUE(server->WaitForOutput("OK 2 written, 0 skipped, 0 failed\n")) << server->Output();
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
    EXPECT_EQ(decrypt->Output(), "OK 2 written, 0 skipped, 0 failed\n");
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
    EXPECT_TRUE(server->WaitForOutput("message=Wrong DDE message! " + wrong.toStdString() + "\n")) << server->Output();
    EXPECT_TRUE(fs::exists(folder + "/a.cxt"));

    EXPECT_EQ(server->WaitForExit(), 0);
    EXPECT_GE(sinceLast.elapsed(), 4500);
    EXPECT_FALSE(fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))));
}

} // namespace
} // namespace morvel::test

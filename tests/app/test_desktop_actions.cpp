// The desktop's "Encrypt with Morvel" and "Decrypt with Morvel" as a file
// manager runs them: "morvel -DDE '[encrypt("' NAME '")]'", a real client
// process per file, served by the instance whose window is open.

#include "tests/app/instance_fixture.h"

#include <QFile>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// A client's reply for one file coded.
constexpr const char* kOneWritten = "OK 1 written, 0 skipped, 0 failed\n";

class DesktopActions : public Instances {
protected:
    QWidget owner;
    std::unique_ptr<TShareMap> map;
    std::unique_ptr<Instance> window;

    // The window that serves, with the password it took from the block.
    void openWindow()
    {
        writeSettings(0);
        map = publishPassword(owner);
        window = start({}, {"MORVEL_PRINT_MESSAGES"});
        ASSERT_TRUE(waitUntil([this] { return map->InstanceCount() == 2; }));
        ASSERT_TRUE(waitUntil([this] { return fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))); }));
    }

    // The arguments the desktop file's action gives for Name.
    static QStringList action(const char* verb, const std::string& name)
    {
        return {"-DDE", QString::fromStdString(std::string("[") + verb + "(\""), QFile::decodeName(name.c_str()),
                "\")]"};
    }
};

// A name may hold what a macro is written with: the action still codes that
// file and nothing else.
TEST_F(DesktopActions, EveryNameReachesTheCommandAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    const std::string files = dir / "files";
    // The folder a name cut at its first `")` would point to.
    fs::create_directories(files + "/Secret");
    writeFile(files + "/Secret/inner.txt", "not to be touched\n");
    libraryCoding(files + "/Secret/inner.txt", files + "/Secret/inner.cxt");
    fs::remove(files + "/Secret/inner.txt");

    struct NameCase {
        std::string name;
        const char* why;
    };
    const std::vector<NameCase> cases = {
        {"Secret\")x.txt", "a quote and a bracket, as in the folder's name"},
        {"two\nlines\")].txt", "a line end and the macro's end"},
        {"say \"\"hi\"\".txt", "doubled quotes of its own"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string plain = files + "/" + c.name;
        writeFile(plain, std::string("words of ") + c.why + "\n");
        const std::string expected = libraryCoding(plain, dir / "expected");
        auto client = start(action("encrypt", plain));
        EXPECT_EQ(client->WaitForExit(), 0);
        EXPECT_EQ(client->Output(), kOneWritten);
        const std::string coded = plain.substr(0, plain.size() - 4) + ".cxt";
        EXPECT_EQ(readFile(coded), expected);
        fs::remove(coded);
    }

    // The report's own case: decrypting the file, not the folder.
    const std::string plain = files + "/Secret\")x.txt";
    const std::string words = readFile(plain);
    libraryCoding(plain, files + "/Secret\")x.cxt");
    fs::remove(plain);
    auto decrypt = start(action("decrypt", files + "/Secret\")x.cxt"));
    EXPECT_EQ(decrypt->WaitForExit(), 0);
    EXPECT_EQ(decrypt->Output(), kOneWritten);
    EXPECT_EQ(readFile(plain), words);
    EXPECT_FALSE(fs::exists(files + "/Secret/inner.txt"));

    // Written by hand without doubling its quote, the macro cannot be read:
    // refused, nothing coded.
    const QString unreadable = dde("decrypt", files + "/Secret\")x.cxt");
    fs::remove(plain);
    auto refused = start({"-DDE", unreadable});
    EXPECT_EQ(refused->WaitForExit(), 1);
    EXPECT_EQ(refused->Output(), "ERR Wrong DDE message! " + unreadable.toStdString() + "\n");
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(files + "/Secret/inner.txt"));
}

// A file manager starts one client per selected file, all at once.
TEST_F(DesktopActions, ACrowdOfActionsIsServedToTheLast)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    constexpr int kCrowd = 30;
    std::vector<std::string> expected;
    for (int i = 0; i < kCrowd; ++i) {
        const std::string plain = dir / ("files/f" + std::to_string(i) + ".txt");
        writeFile(plain, "file number " + std::to_string(i) + "\n");
        expected.push_back(libraryCoding(plain, dir / "expected"));
    }
    std::vector<std::unique_ptr<Instance>> clients;
    for (int i = 0; i < kCrowd; ++i)
        clients.push_back(start(action("encrypt", dir / ("files/f" + std::to_string(i) + ".txt"))));
    for (int i = 0; i < kCrowd; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clients[i]->WaitForExit(), 0);
        EXPECT_EQ(clients[i]->Output(), kOneWritten);
        EXPECT_EQ(readFile(dir / ("files/f" + std::to_string(i) + ".cxt")), expected[i]);
    }
    EXPECT_TRUE(window->Running());
}

// Asking for a password to code a file that is not there only to say so
// afterwards wastes the user's typing: the answer comes first.
TEST_F(DesktopActions, AFileThatIsNotThereIsReportedBeforeAnyPrompt)
{
    writeSettings(0);
    // A window that knows no password: a macro it runs would prompt.
    window = start({}, {"MORVEL_PRINT_MESSAGES"});
    ASSERT_TRUE(waitUntil([this] { return fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))); }));
    const std::string missing = dir / "files/gone.cxt";
    auto client = start(action("decrypt", missing));
    EXPECT_EQ(client->WaitForExit(), 1);
    const std::string refusal = "Cannot open file \"" + missing + "\". No such file or directory";
    EXPECT_EQ(client->Output(), "ERR " + refusal + "\n");
    EXPECT_TRUE(window->WaitForOutput("message=" + refusal + "\n")) << window->Output();
}

} // namespace
} // namespace morvel::test

// The real program given what no user file should be able to do to it: a
// picture of a few bytes that claims gigapixels, a named pipe or a device
// where a file belongs, and a termination signal while a start-up message is
// open. It refuses, says why, keeps answering and ends when told to.

#include "tests/app/instance_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kHostileGifs = MORVEL_SHARED_TESTDATA "/../../fuzz/corpus/gif/";

// Far below what any of the pictures claims; the program itself needs less.
void limitAddressSpace()
{
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer reserves terabytes of address space
    const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
    ::setrlimit(RLIMIT_AS, &limit);
#endif
}

using HostileInputs = Instances;

TEST_F(HostileInputs, PicturesClaimingHugeSizesAreRefusedWithinAnAddressSpaceLimit)
{
    for (const char* file : {"screen_65535.gif", "frame_65535.gif", "frame_far_off.gif", "screen_zero_frame_far.gif"}) {
        auto shown = start({QString::fromStdString(kHostileGifs + file)},
                           {"MORVEL_EXIT_AFTER_START", "MORVEL_PRINT_MESSAGES"}, {}, limitAddressSpace);
        EXPECT_EQ(shown->WaitForExit(), 0) << file;
        // Refused for what it claims, not taken for a file of another kind.
        const std::string refusal = std::string("message=") + file + " is ";
        EXPECT_NE(shown->Output().find(refusal), std::string::npos) << file << shown->Output();
        EXPECT_NE(shown->Output().find(" pixels, more than the 268 megapixels a picture may have\n"), std::string::npos)
            << file << shown->Output();
    }
}

TEST_F(HostileInputs, ANamedPipeOrADeviceIsRefusedAndTheProgramStillAnswers)
{
    const std::string pipe = dir / "files/pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct NotAFile {
        std::string path;
        const char* kind;
    };
    const std::vector<NotAFile> cases = {{pipe, "a named pipe"}, {"/dev/null", "a device"}};
    auto reason = [](const NotAFile& c) { return "\"" + c.path + "\" is " + c.kind + ", not a file."; };

    for (const NotAFile& c : cases) {
        auto viewer = start({QString::fromStdString(c.path)}, {"MORVEL_EXIT_AFTER_START", "MORVEL_PRINT_MESSAGES"});
        EXPECT_EQ(viewer->WaitForExit(), 0) << c.path;
        EXPECT_NE(viewer->Output().find("message=" + reason(c) + "\n"), std::string::npos) << viewer->Output();
        EXPECT_NE(viewer->Output().find("pane=none\n"), std::string::npos) << viewer->Output();
    }

    // A server that knows the password codes at once what a macro names.
    writeSettings(10);
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner);
    auto server = start({}, {"MORVEL_PRINT_MESSAGES"});
    ASSERT_TRUE(waitUntil([&map] { return map->InstanceCount() == 2; }));
    map.reset();
    ASSERT_TRUE(waitUntil([this] { return fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))); }));

    for (const NotAFile& c : cases) {
        for (const char* verb : {"encrypt", "decrypt"}) {
            auto client = start({"-DDE", dde(verb, c.path)});
            EXPECT_EQ(client->WaitForExit(), 1) << verb << " " << c.path;
            EXPECT_EQ(client->Output(), "ERR " + reason(c) + "\n") << verb;
        }
    }
    EXPECT_TRUE(server->WaitForOutput("message=" + reason(cases.back()) + "\n")) << server->Output();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "files"), fs::directory_iterator()), 1);
    EXPECT_FALSE(fs::exists("/dev/null_mv"));

    const std::string plain = dir / "files/a.txt";
    writeFile(plain, "words\n");
    auto coded = start({"-DDE", dde("encrypt", plain)});
    EXPECT_EQ(coded->WaitForExit(), 0);
    EXPECT_EQ(coded->Output(), "OK 1 written, 0 skipped, 0 failed\n");
    EXPECT_EQ(readFile(dir / "files/a.cxt"), libraryCoding(plain, dir / "a.expected"));

    server->Signal(SIGTERM);
    EXPECT_EQ(server->WaitForExit(), 0);
    EXPECT_FALSE(fs::exists(dir / ("run/" + InstanceMapName())));
}

// The start shows "Wrong file format!" in a message box that nobody answers.
TEST_F(HostileInputs, AStartUpMessageKeepsNeitherASignalNorATestHookWaiting)
{
    const QString picture = QString::fromStdString(kHostileGifs + "screen_65535.gif");
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        writeSettings(10);
        QWidget owner;
        std::unique_ptr<TShareMap> map = publishPassword(owner);
        auto only = start({picture});
        ASSERT_TRUE(waitUntil([&map] { return map->InstanceCount() == 2; }));
        map.reset();
        ASSERT_NE(block().find("PW=secret"), std::string::npos) << block();
        QThread::msleep(1000); // the box is open by now, or opens with the signal waiting
        only->Signal(signalNumber);
        EXPECT_EQ(only->WaitForExit(), 0);
        EXPECT_FALSE(fs::exists(dir / ("run/" + InstanceMapName())));
    }

    auto reported = start({picture}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(reported->WaitForExit(), 0);
    EXPECT_NE(reported->Output().find("pane="), std::string::npos) << reported->Output();
}

} // namespace
} // namespace morvel::test

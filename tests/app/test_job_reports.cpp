// The end of a job run by a desktop action in a real program: the reply
// says what was written, skipped and failed, and why; a folder job goes on
// past what it cannot read, and a source that changes while it is coded
// leaves no output.

#include "tests/app/instance_fixture.h"
#include "tests/common/file_modes.h"

#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace morvel::test {
namespace {

// Where the process Pid reads File: the position of its descriptor, or -1
// while it has none open on it.
long long readPosition(pid_t pid, const std::string& file)
{
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
        if (fs::read_symlink(entry.path(), error) != file)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        std::string key;
        long long position = -1;
        while (info >> key)
            if (key == "pos:" && info >> position)
                return position;
    }
    return -1;
}

class JobReports : public Instances {
protected:
    QWidget owner;
    std::unique_ptr<TShareMap> map;

    void SetUp() override
    {
        Instances::SetUp();
        writeSettings(10);
        map = publishPassword(owner); // no prompt: the password is known
    }

    // Runs Macro in a program that serves it itself and ends on SIGTERM
    // after its reply; the program obeys file modes even as root.
    std::unique_ptr<Instance> serve(const QString& macro)
    {
        return start({"-DDE", macro}, {"MORVEL_PRINT_MESSAGES"}, {}, [] { DropModeOverridesForGood(); });
    }

    // An ERR reply is the program's exit status 1.
    void end(Instance& server)
    {
        server.Signal(SIGTERM);
        EXPECT_EQ(server.WaitForExit(), 1);
    }
};

TEST_F(JobReports, AFolderJobGoesOnPastWhatItCannotReadAndRepliesWhatItSkipped)
{
    const std::string folder = dir / "files/DIR";
    fs::create_directories(folder + "/sub");
    fs::create_directories(folder + "/z");
    writeFile(folder + "/a.txt", "first\n");
    writeFile(folder + "/locked.txt", "nobody reads this\n");
    writeFile(folder + "/sub/c.txt", "behind a locked folder\n");
    writeFile(folder + "/z/d.txt", "after both\n");
    fs::permissions(folder + "/locked.txt", fs::perms::none);
    fs::permissions(folder + "/sub", fs::perms::none);
    {
        ModesObeyed asAnyUser;
        if (readable(folder + "/locked.txt"))
            GTEST_SKIP() << "file modes cannot be enforced here";
    }

    auto server = serve(dde("encrypt", folder));
    const std::string reply = "ERR encryption: 2 written, 2 skipped, 0 failed\nskipped " + folder +
                              "/sub: Permission denied\nskipped " + folder + "/locked.txt: Permission denied\n";
    ASSERT_TRUE(server->WaitForOutput(reply)) << server->Output();
    EXPECT_NE(server->Output().find("message=encryption: 2 written, 2 skipped"), std::string::npos)
        << "the user sees it too";
    EXPECT_EQ(readFile(folder + "/a.cxt"), libraryCoding(folder + "/a.txt", dir / "a.expected"));
    EXPECT_EQ(readFile(folder + "/z/d.cxt"), libraryCoding(folder + "/z/d.txt", dir / "d.expected"));
    EXPECT_FALSE(fs::exists(folder + "/locked.cxt"));
    end(*server);
    fs::permissions(folder + "/sub", fs::perms::owner_all);
}

TEST_F(JobReports, ASourceTruncatedDuringItsEncryptionIsReportedFailedAndLeavesNoOutput)
{
    // Sparse: coding it whole would take long, so the job is still reading
    // when the test cuts it short.
    const std::string big = dir / "files/big.txt";
    {
        std::ofstream out(big, std::ios::binary);
    }
    fs::resize_file(big, std::uintmax_t{2} << 30);

    auto server = serve(dde("encrypt", big));
    ASSERT_TRUE(waitUntil([&] { return readPosition(server->Pid(), big) > 0 || !server->Running(); }))
        << server->Output();
    fs::resize_file(big, 4096);

    const std::string reply = "ERR encryption: 0 written, 0 skipped, 1 failed\nfailed " + big + ": The file \"" + big +
                              "\" changed its size while it was being coded; no output is kept.\n";
    ASSERT_TRUE(server->WaitForOutput(reply)) << server->Output();
    EXPECT_FALSE(fs::exists(dir / "files/big.cxt"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "files"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"big.txt"}) << "no part of an output stays";
    end(*server);
}

} // namespace
} // namespace morvel::test

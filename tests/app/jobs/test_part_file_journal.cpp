// A decryption killed (SIGKILL, a real process) where the file system has no
// unnamed files leaves a named part file of plain text beside its target.
// Its name was recorded in the work folder as it was made: the next start,
// and the end of the next job, remove it, wherever it is. The file system
// without unnamed files is a FUSE mount (bindfs) where one can be made, and
// is always also forced (the writer told to use named part files).

#include "app/core/part_file_journal.h"
#include "app/core/work_folder.h"
#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"
#include "crypto/replacing_file.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kMarker = "PLAINTEXT-MARKER-41b8";

std::string readAll(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void keyed(THashManager& hashes, TCipherManager& ciphers)
{
    ciphers.SetMode(cmCTS);
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
}

// Files in Folder that hold the marker.
std::vector<std::string> plainLeft(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && readAll(entry.path().string()).find(kMarker) != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

enum class TNoUnnamedFiles { Fuse, Forced };

class PartFileJournal : public ::testing::TestWithParam<TNoUnnamedFiles> {
protected:
    ScratchFolder dir;
    std::string work; // the private work folder
    std::string out;  // where the outputs go, without unnamed files
    bool mounted = false;

    bool forced() const { return GetParam() == TNoUnnamedFiles::Forced; }

    void SetUp() override
    {
        work = PrepareWorkFolder(dir / "work").Path;
        ASSERT_FALSE(work.empty());
        if (forced()) {
            out = dir / "out";
        } else {
            fs::create_directories(dir / "fuse");
            fs::create_directories(dir / "mount");
            const std::string mount = "bindfs '" + (dir / "fuse") + "' '" + (dir / "mount") + "' 2>/dev/null";
            if (std::system("command -v bindfs >/dev/null") != 0 || std::system(mount.c_str()) != 0)
                GTEST_SKIP() << "no FUSE mount can be made here";
            mounted = true;
            out = dir / "mount/out";
        }
        fs::create_directories(out);
        std::string text;
        while (text.size() < 400000)
            text += kMarker + " some words of the user's secret letter\n";
        std::ofstream(dir / "letter.txt", std::ios::binary) << text;
        THashManager hashes;
        TCipherManager ciphers;
        keyed(hashes, ciphers);
        ciphers.EncodeFileTo(dir / "letter.txt", dir / "letter.cxt");
        fs::remove(dir / "letter.txt");
    }

    void TearDown() override
    {
        KeepPartFileJournal("");
        SetUnnamedFilesAllowed(true);
        if (mounted) {
            const std::string unmount =
                "fusermount3 -u '" + (dir / "mount") + "' 2>/dev/null || umount '" + (dir / "mount") + "'";
            EXPECT_EQ(std::system(unmount.c_str()), 0);
        }
    }

    // A process that records its part files in the work folder decrypts the
    // letter into out/ with named part files and is killed halfway.
    void killedDecryption()
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeepPartFileJournal(work);
            SetUnnamedFilesAllowed(!forced());
            THashManager hashes;
            TCipherManager ciphers;
            keyed(hashes, ciphers);
            ciphers.OnProgress = [](TCryptObject*, int64_t current, int64_t) {
                if (current > 200000)
                    ::kill(::getpid(), SIGKILL);
            };
            TEnDecodeJob job(ciphers);
            job.DoEnDecode(dir / "letter.cxt", out + "/", false);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";
        const std::vector<std::string> left = plainLeft(out);
        ASSERT_EQ(left.size(), 1u) << "the killed run left no part file";
        ASSERT_TRUE(IsReplacingTemporaryName(left.front())) << left.front();
    }
};

TEST_P(PartFileJournal, TheNextStartRemovesWhatAKilledRunLeft)
{
    killedDecryption();
    EXPECT_FALSE(PrepareWorkFolder(dir / "work").Path.empty());
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(fs::is_empty(work)) << "the journal goes with its part files";
}

TEST_P(PartFileJournal, TheEndOfAJobRemovesWhatAKilledRunLeft)
{
    killedDecryption();
    KeepPartFileJournal(work);
    THashManager hashes;
    TCipherManager ciphers;
    keyed(hashes, ciphers);
    std::ofstream(dir / "note.txt") << "another file";
    TEnDecodeJob job(ciphers);
    ASSERT_TRUE(job.DoEnDecode(dir / "note.txt", dir.path() + "/", true));
    EXPECT_TRUE(fs::is_empty(out));
}

// A run that goes on keeps its journal and its part file while it writes,
// whoever else starts or ends a job meanwhile.
TEST_P(PartFileJournal, ARunThatGoesOnKeepsItsPartFile)
{
    KeepPartFileJournal(work);
    SetUnnamedFilesAllowed(!forced());
    TReplacingFile output(out + "/letter.txt");
    output.Stream().WriteBuffer(kMarker.data(), static_cast<int64_t>(kMarker.size()));
    ASSERT_FALSE(output.Unnamed());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another instance starts.
        const bool prepared = !PrepareWorkFolder(dir / "work").Path.empty();
        ::_exit(prepared ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    RemoveLeftPartFiles();
    EXPECT_TRUE(fs::exists(output.TemporaryName()));
    EXPECT_FALSE(fs::is_empty(work)) << "the journal of a run that goes on stays";

    output.Commit(0600);
    EXPECT_EQ(readAll(out + "/letter.txt"), kMarker);
}

INSTANTIATE_TEST_SUITE_P(Mounts, PartFileJournal, ::testing::Values(TNoUnnamedFiles::Fuse, TNoUnnamedFiles::Forced),
                         [](const auto& info) { return info.param == TNoUnnamedFiles::Fuse ? "Fuse" : "Forced"; });

} // namespace
} // namespace morvel::test

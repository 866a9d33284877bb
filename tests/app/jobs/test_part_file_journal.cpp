// A decryption killed (SIGKILL, a real process) where the file system has no
// unnamed files leaves a named part file of plain text beside its target.
// Its name was recorded in the work folder as it was made: the next start,
// and the end of the next job, remove it, wherever it is. The file system
// without unnamed files is forced here (the writer is told to use named part
// files), as no such file system can be mounted in a test.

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

// Files under Root (outside the work folder) that hold the marker.
std::vector<std::string> plainLeft(const std::string& root)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().string().find("/work/") == std::string::npos &&
            readAll(entry.path().string()).find(kMarker) != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

class PartFileJournal : public ::testing::Test {
protected:
    ScratchFolder dir;
    std::string work; // the private work folder

    void SetUp() override
    {
        work = PrepareWorkFolder(dir / "work").Path;
        ASSERT_FALSE(work.empty());
        std::string text;
        while (text.size() < 400000)
            text += kMarker + " some words of the user's secret letter\n";
        std::ofstream(dir / "letter.txt", std::ios::binary) << text;
        THashManager hashes;
        TCipherManager ciphers;
        keyed(hashes, ciphers);
        ciphers.EncodeFileTo(dir / "letter.txt", dir / "letter.cxt");
        fs::remove(dir / "letter.txt");
        fs::create_directories(dir / "out");
    }

    void TearDown() override
    {
        KeepPartFileJournal("");
        SetUnnamedFilesAllowed(true);
    }

    // A process that records its part files in the work folder decrypts the
    // letter into out/ with named part files and is killed halfway.
    void killedDecryption()
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KeepPartFileJournal(work);
            SetUnnamedFilesAllowed(false);
            THashManager hashes;
            TCipherManager ciphers;
            keyed(hashes, ciphers);
            ciphers.OnProgress = [](TCryptObject*, int64_t current, int64_t) {
                if (current > 200000)
                    ::kill(::getpid(), SIGKILL);
            };
            TEnDecodeJob job(ciphers);
            job.DoEnDecode(dir / "letter.cxt", dir / "out/", false);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";
        const std::vector<std::string> left = plainLeft(dir.path());
        ASSERT_EQ(left.size(), 1u) << "the killed run left no part file";
        ASSERT_TRUE(IsReplacingTemporaryName(left.front())) << left.front();
    }
};

TEST_F(PartFileJournal, TheNextStartRemovesWhatAKilledRunLeft)
{
    killedDecryption();
    EXPECT_FALSE(PrepareWorkFolder(dir / "work").Path.empty());
    EXPECT_TRUE(plainLeft(dir.path()).empty());
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    EXPECT_TRUE(fs::is_empty(work)) << "the journal goes with its part files";
}

TEST_F(PartFileJournal, TheEndOfAJobRemovesWhatAKilledRunLeft)
{
    killedDecryption();
    KeepPartFileJournal(work);
    THashManager hashes;
    TCipherManager ciphers;
    keyed(hashes, ciphers);
    std::ofstream(dir / "note.txt") << "another file";
    TEnDecodeJob job(ciphers);
    ASSERT_TRUE(job.DoEnDecode(dir / "note.txt", dir.path() + "/", true));
    EXPECT_TRUE(plainLeft(dir.path()).empty());
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// A run that goes on keeps its journal and its part file while it writes,
// whoever else starts or ends a job meanwhile.
TEST_F(PartFileJournal, ARunThatGoesOnKeepsItsPartFile)
{
    KeepPartFileJournal(work);
    SetUnnamedFilesAllowed(false);
    TReplacingFile output(dir / "out/letter.txt");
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
    EXPECT_EQ(readAll(dir / "out/letter.txt"), kMarker);
}

} // namespace
} // namespace morvel::test

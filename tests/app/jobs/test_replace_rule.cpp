// What an output may take the place of: a free name, or the very file the
// user agreed to replace while it is still that file. A name taken or
// changed after the question, and a link at the name, are left as they are,
// for a job's outputs and for copies and moves alike.

#include "app/jobs/endecode_job.h"
#include "app/jobs/file_transfer.h"
#include "crypto/managers.h"
#include "crypto/replacing_file.h"
#include "crypto/scope_exit.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOriginal = "the file the user was asked about";
constexpr const char* kPlanted = "put here after the question";
constexpr const char* kVictim = "a file outside the output folder";

// What stands at the output's name. Anew: the file asked about deleted and
// a new one made under its name, which the file system may give the same
// inode.
enum class At { Nothing, File, Link, Anew };

struct ReplaceCase {
    At asked; // when the list is made and the question asked
    At coded; // put there just before the file is coded (Nothing: as asked)
    bool written;
    const char* why;
};

// clang-format off
const ReplaceCase kCases[] = {
    {At::Nothing, At::Nothing, true,  "absent: the output takes the free name"},
    {At::File,    At::Nothing, true,  "asked and the same: the agreed file is replaced"},
    {At::File,    At::File,    false, "asked and changed: another file took the name"},
    {At::File,    At::Link,    false, "asked and changed into a link"},
    {At::File,    At::Anew,    false, "asked, then deleted and made anew under the name"},
    {At::Link,    At::Nothing, false, "a link is a name like any other, never written through"},
    {At::Nothing, At::File,    false, "a file that appeared while the job ran"},
    {At::Nothing, At::Link,    false, "a link that appeared while the job ran"},
};
// clang-format on

class ReplaceRule : public ::testing::Test {
protected:
    ScratchFolder dir;
    std::string victim;
    std::string out;

    void SetUp() override
    {
        victim = dir / "victim.txt";
        out = dir / "out/";
        fs::create_directories(out);
    }

    // Puts What at Name in one step, as another program would.
    void put(At what, const std::string& name) const
    {
        if (what == At::Anew) {
            makeAnew(name);
            return;
        }
        const std::string beside = dir / "beside";
        if (what == At::File)
            writeFile(beside, kPlanted);
        else if (what == At::Link)
            fs::create_symlink(victim, beside);
        else
            return;
        fs::rename(beside, name);
    }

    // Deletes Name and writes a new file under it, once the clock that
    // stamps change times has moved on; the file system hands out the
    // freed inode again where it can.
    void makeAnew(const std::string& name) const
    {
        struct stat before {};
        ASSERT_EQ(::stat(name.c_str(), &before), 0);
        const std::string probe = dir / "probe";
        for (struct stat now{};;) {
            writeFile(probe, "tick");
            ASSERT_EQ(::stat(probe.c_str(), &now), 0);
            if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
                break;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            fs::remove(name);
            writeFile(name, kPlanted);
            struct stat after {};
            ASSERT_EQ(::stat(name.c_str(), &after), 0);
            if (after.st_ino == before.st_ino)
                return;
        }
    }

    // The name holds what was put there last and the victim is untouched.
    void expectLeft(At what, const std::string& name) const
    {
        EXPECT_EQ(readFile(victim), kVictim);
        if (what == At::Link) {
            EXPECT_TRUE(fs::is_symlink(name));
            EXPECT_EQ(fs::read_symlink(name), victim);
        } else {
            EXPECT_EQ(readFile(name), what == At::File || what == At::Anew ? kPlanted : kOriginal);
        }
    }

    // Nothing but the outputs' names: no part file is left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(out))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(ReplaceRule, AJobReplacesOnlyTheFileItAskedAbout)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    const std::string source = dir / "letter.txt";
    writeFile(source, "the letter's words");
    const std::string target = out + "letter.cxt";
    // The same with the named part file that stands in where the file
    // system has no unnamed files.
    const TScopeExit unnamedAgain([] { SetUnnamedFilesAllowed(true); });
    for (const bool unnamed : {true, false})
        for (const ReplaceCase& c : kCases) {
            SCOPED_TRACE(std::string(c.why) + (unnamed ? "" : ", named part file"));
            SetUnnamedFilesAllowed(unnamed);
            fs::remove(target);
            writeFile(victim, kVictim);
            if (c.asked == At::File)
                writeFile(target, kOriginal);
            else
                put(c.asked, target);

            TEnDecodeJob job(ciphers);
            int questions = 0;
            job.OnReplace = [&questions](const std::string&) {
                ++questions;
                return TReplaceAnswer::Replace;
            };
            job.OnCaption = [&](const std::string& caption) {
                if (caption.ends_with(target))
                    put(c.coded, target);
            };
            ASSERT_TRUE(job.DoEnDecode(source, out, true));
            EXPECT_EQ(questions, c.asked == At::File ? 1 : 0);
            const TJobReport& report = job.Report();
            EXPECT_TRUE(report.FailedFiles().empty());
            if (c.written) {
                EXPECT_TRUE(report.Ok()) << report.Details(true, 5);
                EXPECT_EQ(fs::file_size(target), 18u);
                EXPECT_NE(readFile(target), kOriginal);
            } else {
                ASSERT_EQ(report.SkippedFiles().size(), 1u);
                const TJobReport::TEntry& skipped = report.SkippedFiles()[0];
                EXPECT_EQ(skipped.Name, target);
                EXPECT_EQ(skipped.Reason, c.asked == At::Link ? "is a link; not replaced" : kAppearedMeanwhile);
                expectLeft(c.coded == At::Nothing ? c.asked : c.coded, target);
            }
            EXPECT_EQ(names(), std::vector<std::string>{"letter.cxt"});
        }
}

// The question of a copy or a move comes before it starts: what the name
// holds when it runs is checked against what was asked about.
TEST_F(ReplaceRule, ACopyOrMoveReplacesOnlyTheFileItAskedAbout)
{
    const std::string target = out + "letter.txt";
    for (const TTransferMode mode : {TTransferMode::Copy, TTransferMode::Move}) {
        for (const ReplaceCase& c : kCases) {
            SCOPED_TRACE(std::string(c.why) + (mode == TTransferMode::Copy ? ", copy" : ", move"));
            const std::string source = dir / "letter.txt";
            writeFile(source, "the letter's words");
            fs::remove(target);
            writeFile(victim, kVictim);
            if (c.asked == At::File)
                writeFile(target, kOriginal);
            else
                put(c.asked, target);
            const std::optional<TFileIdentity> asked = RegularFileIdentity(target);
            put(c.coded, target);

            const TTransferResult result = TransferFile(source, target, mode, asked);
            EXPECT_EQ(result.ok, c.written) << result.message;
            if (c.written) {
                EXPECT_EQ(readFile(target), "the letter's words");
                EXPECT_EQ(fs::exists(source), mode == TTransferMode::Copy);
            } else {
                EXPECT_EQ(result.code, EEXIST);
                EXPECT_EQ(result.message, "\"" + target + "\" " + kAppearedMeanwhile + ".");
                expectLeft(c.coded == At::Nothing ? c.asked : c.coded, target);
                EXPECT_EQ(readFile(source), "the letter's words");
            }
            EXPECT_EQ(names(), std::vector<std::string>{"letter.txt"});
        }
    }
}

} // namespace
} // namespace morvel::test

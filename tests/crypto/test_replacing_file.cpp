// Outputs under construction: an unnamed file (or a locked 0600 stand-in)
// that takes the target's name only when complete, and what a killed run
// leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core_test_objects.h"
#include "crypto/protection.h"
#include "crypto/replacing_file.h"

namespace morvel {
namespace {

using coretest::Added;
using coretest::ReadFile;
using coretest::TCoreTest_Adder;
using coretest::TempFolder;
using coretest::WriteFile;
namespace fs = std::filesystem;

const std::string kMarker = "PLAINTEXT-MARKER-7f3a";

// A text large enough for several coding chunks, the marker in each.
std::string markedText()
{
    std::string text;
    while (text.size() < 100000)
        text += kMarker + " some words of the user's secret letter\n";
    return text;
}

// Names in Folder whose contents hold the marker.
std::vector<std::string> filesWithMarker(const TempFolder& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.is_regular_file() && ReadFile(entry.path().string()).find(kMarker) != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

int modeOf(const std::string& name)
{
    struct stat st {};
    ::lstat(name.c_str(), &st);
    return static_cast<int>(st.st_mode & 07777);
}

TEST(ReplacingFile, IsInvisibleUntilCommittedThenTakesTheName)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named stand-in");
        TempFolder dir;
        WriteFile(dir / "out.txt", "old");
        TReplacingFile file(dir / "out.txt", unnamed);
        file.Stream().WriteBuffer(kMarker.data(), static_cast<int64_t>(kMarker.size()));
        if (file.Unnamed()) {
            EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
        } else {
            EXPECT_EQ(dir.Names().size(), 2u);
            EXPECT_TRUE(IsReplacingTemporaryName(file.TemporaryName()));
            EXPECT_EQ(modeOf(file.TemporaryName()), 0600);
        }
        EXPECT_EQ(ReadFile(dir / "out.txt"), "old");
        file.Commit(0640);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
        EXPECT_EQ(ReadFile(dir / "out.txt"), kMarker);
        EXPECT_EQ(modeOf(dir / "out.txt"), 0640);
    }
}

TEST(ReplacingFile, AnUncommittedFileLeavesNothing)
{
    for (const bool unnamed : {true, false}) {
        TempFolder dir;
        {
            TReplacingFile file(dir / "out.txt", unnamed);
            file.Stream().WriteBuffer(kMarker.data(), static_cast<int64_t>(kMarker.size()));
        }
        EXPECT_TRUE(dir.Names().empty()) << unnamed;
    }
}

// Another program put a file under the stand-in's name: dropping the output
// leaves that file as it is.
TEST(ReplacingFile, ADroppedOutputRemovesOnlyItsOwnFile)
{
    TempFolder dir;
    std::string stale;
    {
        TReplacingFile file(dir / "out.txt", false);
        file.Stream().WriteBuffer("output", 6);
        stale = file.TemporaryName();
        WriteFile(dir / "foreign", "another program's file");
        fs::rename(dir / "foreign", stale);
    }
    EXPECT_EQ(ReadFile(stale), "another program's file");
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

TEST(ReplacingFile, TheStandInPatternIsNarrow)
{
    struct Case {
        const char* name;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{{".a.txt.0123abcd.morvel-part", true},
                                           {"/x/.a.0123ABCD.morvel-part", true},
                                           {"a.txt.0123abcd.morvel-part", false},  // not hidden
                                           {".a.txt.0123abcg.morvel-part", false}, // not hex
                                           {".a.txt.0123abc.morvel-part", false},  // short tag
                                           {".a.txt.0123abcd.morvel-parts", false},
                                           {"..0123abcd.morvel-part", false}})
        EXPECT_EQ(IsReplacingTemporaryName(c.name), c.matches) << c.name;
}

// A stand-in still held by a running writer stays; one whose writer died
// is overwritten and removed by the cleaner of the folder.
TEST(ReplacingFile, TheCleanerRemovesOnlyDeadStandIns)
{
    TempFolder dir;
    TReplacingFile live(dir / "live.txt", false);
    live.Stream().WriteBuffer("x", 1);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TReplacingFile dying(dir / "dead.txt", false);
        dying.Stream().WriteBuffer(kMarker.data(), static_cast<int64_t>(kMarker.size()));
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(filesWithMarker(dir).size(), 1u); // the killed run's stand-in

    RemoveStaleReplacingFiles(dir.Path().string());
    EXPECT_TRUE(filesWithMarker(dir).empty());
    EXPECT_TRUE(fs::exists(live.TemporaryName()));
}

// A decryption killed midway, in place and into another file, leaves the
// source as it was and no readable part of the plain text anywhere.
TEST(ReplacingFile, AKilledDecryptionLeavesNoPartialOutput)
{
    const std::string plain = markedText();
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "into another file");
        TempFolder dir;
        const std::string coded = Added(plain, 1);
        WriteFile(dir / "letter.cxt", coded);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed once the first chunks are written.
            SetProgressEvent([](TCryptObject*, int64_t current, int64_t) {
                if (current > 20000)
                    ::raise(SIGKILL);
            });
            TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
            a->ProcessFile(dir / "letter.cxt", inPlace ? "" : dir / "letter.txt", actDecode);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"letter.cxt"});
        EXPECT_EQ(ReadFile(dir / "letter.cxt"), coded);
        EXPECT_TRUE(filesWithMarker(dir).empty());
    }
}

} // namespace
} // namespace morvel

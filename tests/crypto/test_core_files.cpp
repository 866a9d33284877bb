// The file driver: in place, into another file, aliases of one file, and
// failures that must leave no half-written destination.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core_test_objects.h"
#include "crypto/protection.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

using coretest::Added;
using coretest::Pattern;
using coretest::ReadFile;
using coretest::TCoreTest_Adder;
using coretest::TempFolder;
using coretest::WriteFile;
namespace fs = std::filesystem;

// The parameter is the source length; the chosen values sit around 8192, the chunk size seen in
// CalculateOnlyReadsTheSource.
class CoreFileLengths : public ::testing::TestWithParam<int64_t> {};

TEST_P(CoreFileLengths, IntoAnotherFileAndBack)
{
    const std::string plain = Pattern(GetParam());
    TempFolder dir;
    WriteFile(dir / "plain.bin", plain);
    std::vector<std::pair<int64_t, int64_t>> progress;
    // The callback records each (current, maximal) pair; it is global, so it is set back to null
    // right after the call.
    SetProgressEvent([&](TCryptObject*, int64_t current, int64_t maximal) { progress.emplace_back(current, maximal); });
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->ProcessFile(dir / "plain.bin", dir / "coded.bin", actEncode);
    SetProgressEvent(nullptr);

    // The destination must hold the coded bytes while the source keeps the plain text.
    EXPECT_EQ(ReadFile(dir / "coded.bin"), Added(plain, 1));
    EXPECT_EQ(ReadFile(dir / "plain.bin"), plain);
    // Progress must start at 0 of the file length and end with a 0/0 report.
    EXPECT_EQ(progress.front(), (std::pair<int64_t, int64_t>{0, GetParam()}));
    EXPECT_EQ(progress.back(), (std::pair<int64_t, int64_t>{0, 0}));
    // Only the two named files may remain, so no temporary file is left behind.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"coded.bin", "plain.bin"})); // no temporary left

    // An empty destination name decodes coded.bin in place.
    a->ProcessFile(dir / "coded.bin", "", actDecode);
    EXPECT_EQ(ReadFile(dir / "coded.bin"), plain);
}

INSTANTIATE_TEST_SUITE_P(AroundTheChunk, CoreFileLengths, ::testing::Values(0, 1, 8191, 8192, 8193));

// Every way of naming the source itself codes it in place; it is never
// truncated first.
TEST(CoreFiles, AliasesOfTheSourceCodeInPlace)
{
    TempFolder dir;
    fs::create_directory(dir.Path() / "sub");
    // The sub folder is created first so the parent-folder alias resolves.
    const std::string source = dir / "data.bin";
    WriteFile(source, "");
    fs::create_symlink(source, dir / "link.bin");
    fs::create_hard_link(source, dir / "hard.bin");
    struct Case {
        const char* reason;
        std::string dest;
    };
    const std::vector<Case> cases = {
        {"the same name", source},
        {"empty", ""},
        {"blanks only", "  \t "},
        {"through a dot folder", (dir.Path() / "." / "data.bin").string()},
        {"through a parent folder", (dir.Path() / "sub" / ".." / "data.bin").string()},
        {"a symbolic link to it", dir / "link.bin"},
        {"a hard link to it", dir / "hard.bin"},
    };
    const std::string plain = Pattern(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The source is rewritten each round so every case starts from the same plain text.
        WriteFile(source, plain);
        // Coding in place puts a new file in the name's place.
        fs::remove(dir / "hard.bin");
        // The hard link is made again so it points at the current source file.
        fs::create_hard_link(source, dir / "hard.bin");
        TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
        a->ProcessFile(source, c.dest, actEncode);
        EXPECT_EQ(ReadFile(source), Added(plain, 1));
        // The symbolic link must still be a link after coding, not a separate file.
        EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
        // No extra name may appear, so no alias turns into a separate copy.
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data.bin", "hard.bin", "link.bin", "sub"}));
    }
}

TEST(CoreFiles, NamesDifferingInCaseAreTwoFiles)
{
    TempFolder dir;
    WriteFile(dir / "data.bin", "abc");
    // In a folder that ignores case, both names are one file, so the test can't run there.
    if (fs::exists(dir / "DATA.bin"))
        GTEST_SKIP() << "the temporary folder ignores letter case";
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    // Names that differ in case are distinct files: the source keeps "abc" and the destination
    // gets each byte plus one.
    a->ProcessFile(dir / "data.bin", dir / "DATA.bin", actEncode);
    EXPECT_EQ(ReadFile(dir / "data.bin"), "abc");
    EXPECT_EQ(ReadFile(dir / "DATA.bin"), "bcd");
}

TEST(CoreFiles, ExistingDestinationIsReplacedWhole)
{
    TempFolder dir;
    WriteFile(dir / "in", "abc");
    WriteFile(dir / "out", "a much longer old content");
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->ProcessFile(dir / "in", dir / "out", actEncode);
    // None of the longer old content may remain after the three new bytes.
    EXPECT_EQ(ReadFile(dir / "out"), "bcd");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in", "out"}));
}

TEST(CoreFiles, DestinationThroughALinkWritesItsTarget)
{
    TempFolder dir;
    WriteFile(dir / "in", "abc");
    WriteFile(dir / "target", "old");
    fs::create_symlink(dir / "target", dir / "out");
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->ProcessFile(dir / "in", dir / "out", actEncode);
    // Writing through the link must keep it a link and put the output in its target.
    EXPECT_TRUE(fs::is_symlink(dir / "out"));
    EXPECT_EQ(ReadFile(dir / "target"), "bcd");
}

TEST(CoreFiles, CalculateOnlyReadsTheSource)
{
    TempFolder dir;
    const std::string plain = Pattern(9000);
    WriteFile(dir / "in", plain);
    // Whatever the destination (none, the source itself, or a new name), calculate must write
    // nothing.
    for (const std::string& dest : {std::string(), dir / "in", dir / "never"}) {
        TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
        a->ProcessFile(dir / "in", dest, actCalculate);
        // 9000 bytes are read as one chunk of 8192 and one of 808.
        EXPECT_EQ(a->ChunkSizes, (std::vector<int64_t>{8192, 808}));
        EXPECT_EQ(ReadFile(dir / "in"), plain);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in"}));
    }
}

TEST(CoreFiles, FailureLeavesNoHalfWrittenDestination)
{
    TempFolder dir;
    const std::string plain = Pattern(3 * 8192);
    WriteFile(dir / "in", plain);
    std::vector<std::string> log;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    a->Log = &log;

    // The adder throws at chunk 1, and the new destination must not be created.
    a->FailAtChunk = 1;
    EXPECT_THROW(a->ProcessFile(dir / "in", dir / "new", actEncode), std::runtime_error);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in"}));
    EXPECT_EQ(log.back(), "A:end0");

    // An existing destination keeps its old content.
    WriteFile(dir / "old", "keep me");
    // The chunk counter is reset so the failure hits at the same point again.
    a->Chunks = 0;
    EXPECT_THROW(a->ProcessFile(dir / "in", dir / "old", actEncode), std::runtime_error);
    // The existing destination keeps its old bytes, and the source is unchanged.
    EXPECT_EQ(ReadFile(dir / "old"), "keep me");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"in", "old"}));
    EXPECT_EQ(ReadFile(dir / "in"), plain);
}

TEST(CoreFiles, OpenErrorsNameTheFileAndTheReason)
{
    TempFolder dir;
    TRef<TCoreTest_Adder> a = NewProtection<TCoreTest_Adder>();
    try {
        a->ProcessFile(dir / "missing", dir / "out", actEncode);
        ADD_FAILURE() << "no exception";
    } catch (const EFileOpenError& e) {
        // The message must quote the file name, ending with a quote mark, and include the system's
        // reason text.
        const std::string text = e.what();
        EXPECT_NE(text.find("missing\""), std::string::npos) << text;
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
    EXPECT_TRUE(dir.Names().empty());

    // A folder as destination is refused, and nothing is left behind.
    WriteFile(dir / "in", "abc");
    fs::create_directory(dir.Path() / "folder");
    // A folder as destination is refused, and the folder list must stay as it was.
    EXPECT_THROW(a->ProcessFile(dir / "in", dir / "folder", actEncode), EFileOpenError);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "in"}));
    // A destination in a missing folder.
    EXPECT_THROW(a->ProcessFile(dir / "in", dir / "nowhere/out", actEncode), EFileOpenError);
}

} // namespace
} // namespace morvel

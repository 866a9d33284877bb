// A job reads and writes only inside its tree: a subfolder swapped for a
// link to another folder while the job runs is never entered, and what was
// left out is listed with the reason.

#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

struct SwapCase {
    const char* why;
    bool encrypt;
    const char* outDir;  // below the scratch folder; the tree is Tree
    const char* swapped; // the folder swapped for a link, below the scratch folder
    const char* skipped; // the entry listed, below the scratch folder
    const char* reason;
};

constexpr const char* kSourceSwapped = "its folder was swapped for a link while the job ran; not entered";
constexpr const char* kOutputSwapped = "its output folder is a link; not entered";

// clang-format off
const SwapCase kCases[] = {
    {"encrypt beside itself, the subfolder swapped",    true,  "",     "Tree/sub",     "Tree/sub/b.txt",     kSourceSwapped},
    {"decrypt beside itself, the subfolder swapped",    false, "",     "Tree/sub",     "Tree/sub/b.cxt",     kSourceSwapped},
    {"encrypt into another folder, its output swapped", true,  "out/", "out/Tree/sub", "out/Tree/sub/b.cxt", kOutputSwapped},
    {"decrypt into another folder, the source swapped", false, "out/", "Tree/sub",     "Tree/sub/b.cxt",     kSourceSwapped},
};
// clang-format on

TEST(TreeSwaps, ASubfolderSwappedForALinkIsNeverEntered)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    for (const SwapCase& c : kCases) {
        SCOPED_TRACE(c.why);
        ScratchFolder dir;
        const std::string ext = c.encrypt ? ".txt" : ".cxt";
        fs::create_directories(dir / "Tree/sub");
        for (const char* name : {"Tree/a", "Tree/sub/b"}) {
            writeFile(dir / (std::string(name) + ".txt"), std::string("words of ") + name + "\n");
            if (!c.encrypt) {
                ciphers.EncodeFileTo(dir / (std::string(name) + ".txt"), dir / (std::string(name) + ".cxt"));
                fs::remove(dir / (std::string(name) + ".txt"));
            }
        }
        fs::create_directories(dir / "out/Tree/sub");
        fs::create_directories(dir / "elsewhere");
        writeFile(dir / "elsewhere/b" + ext, "not the job's");

        TEnDecodeJob job(ciphers);
        // Once the first file is being coded, the folder is swapped for a
        // link to another folder, as another program would.
        bool swapped = false;
        job.OnCaption = [&](const std::string& caption) {
            if (swapped || caption.find("/Tree/a.") == std::string::npos)
                return;
            swapped = true;
            fs::rename(dir / c.swapped, dir / "moved");
            fs::create_directory_symlink(dir / "elsewhere", dir / c.swapped);
        };
        ASSERT_TRUE(job.DoEnDecode(dir / "Tree", dir / c.outDir, c.encrypt));
        ASSERT_TRUE(swapped);

        std::vector<std::string> outside;
        for (const auto& entry : fs::directory_iterator(dir / "elsewhere"))
            outside.push_back(entry.path().filename());
        EXPECT_EQ(outside, std::vector<std::string>{"b" + ext});
        EXPECT_EQ(readFile(dir / "elsewhere/b" + ext), "not the job's");
        const TJobReport& report = job.Report();
        EXPECT_EQ(report.WrittenFiles().size(), 1u) << report.Details(c.encrypt, 5);
        ASSERT_EQ(report.SkippedFiles().size(), 1u) << report.Details(c.encrypt, 5);
        EXPECT_EQ(report.SkippedFiles()[0].Name, dir / c.skipped);
        EXPECT_EQ(report.SkippedFiles()[0].Reason, c.reason);
    }
}

// The tree or a folder above it changed while the job runs: the job goes
// on through the folders it held from before its first question, so it
// follows a renamed tree, never makes one anew at the old name, and writes
// nothing through a parent swapped for a link.
enum class Change { TreeRenamedWhileCoding, ParentSwappedWhileAsked };

struct MoveCase {
    const char* why;
    bool encrypt;
    Change change;
    const char* ends;    // where the tree lies afterwards, below the scratch folder
    const char* oldName; // what the old name holds afterwards: "" nothing, else a link
};

// clang-format off
const MoveCase kMoves[] = {
    {"encrypt, the tree renamed while its first file is coded", true,  Change::TreeRenamedWhileCoding,  "q/p/Moved", ""},
    {"decrypt, the tree renamed while its first file is coded", false, Change::TreeRenamedWhileCoding,  "q/p/Moved", ""},
    {"encrypt, its parent swapped for a link while asked",      true,  Change::ParentSwappedWhileAsked, "q/p-moved/Tree", "link"},
    {"decrypt, its parent swapped for a link while asked",      false, Change::ParentSwappedWhileAsked, "q/p-moved/Tree", "link"},
};
// clang-format on

TEST(TreeSwaps, ATreeMovedOrItsParentSwappedIsFollowedThroughItsHandles)
{
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    ciphers.InitKey("secret");
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.why);
        ScratchFolder dir;
        const std::string tree = dir / "q/p/Tree";
        const std::string in = c.encrypt ? ".txt" : ".cxt";
        const std::string out = c.encrypt ? ".cxt" : ".txt";
        fs::create_directories(tree + "/sub/deep");
        const std::map<std::string, std::string> words = {{"a", "words of a\n"}, {"sub/deep/b", "words of b\n"}};
        for (const auto& [name, text] : words) {
            writeFile(tree + "/" + name + ".txt", text);
            ciphers.EncodeFileTo(tree + "/" + name + ".txt", tree + "/" + name + ".cxt");
            if (c.encrypt)
                fs::remove(tree + "/" + name + ".cxt");
            else
                fs::remove(tree + "/" + name + ".txt");
        }
        // The one question: an older file at a's output.
        writeFile(tree + "/a" + out, "an older file the user agrees to replace");
        fs::create_directories(dir / "elsewhere/Tree/sub/deep");

        TEnDecodeJob job(ciphers);
        job.PasswordConfirmed = true;
        bool changed = false;
        job.OnReplace = [&](const std::string&) {
            if (c.change == Change::ParentSwappedWhileAsked) {
                fs::rename(dir / "q/p", dir / "q/p-moved");
                fs::create_directory_symlink(dir / "elsewhere", dir / "q/p");
                changed = true;
            }
            return TReplaceAnswer::ReplaceAll;
        };
        job.OnCaption = [&](const std::string& caption) {
            if (c.change != Change::TreeRenamedWhileCoding || changed || !caption.ends_with("/Tree/a" + out))
                return;
            fs::rename(tree, dir / "q/p/Moved");
            changed = true;
        };
        ASSERT_TRUE(job.DoEnDecode(tree, dir / "q/p/", c.encrypt));
        ASSERT_TRUE(changed);

        const TJobReport& report = job.Report();
        // Encrypted, the older a.cxt is a file of the tree too.
        EXPECT_EQ(report.WrittenFiles().size(), c.encrypt ? 3u : 2u) << report.Details(c.encrypt, 5);
        EXPECT_TRUE(report.SkippedFiles().empty()) << report.Details(c.encrypt, 5);
        EXPECT_TRUE(report.FailedFiles().empty()) << report.Details(c.encrypt, 5);
        for (const auto& [name, text] : words) {
            const std::string written = dir / c.ends + "/" + name + out;
            if (!fs::exists(written)) {
                ADD_FAILURE() << written << " was not written";
                continue;
            }
            if (c.encrypt) {
                ciphers.DecodeFileTo(written, dir / "plain");
                EXPECT_EQ(readFile(dir / "plain"), text) << written;
            } else {
                EXPECT_EQ(readFile(written), text) << written;
            }
        }
        EXPECT_EQ(fs::is_symlink(tree.substr(0, tree.size() - 5)), *c.oldName != '\0');
        if (*c.oldName == '\0') {
            EXPECT_FALSE(fs::exists(fs::symlink_status(tree))) << "nothing at the old name";
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir / "elsewhere"))
            EXPECT_TRUE(entry.is_directory()) << entry.path() << " written outside";
    }
}

} // namespace
} // namespace morvel::test

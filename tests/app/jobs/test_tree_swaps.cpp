// A job reads and writes only inside its tree: a subfolder swapped for a
// link to another folder while the job runs is never entered, and what was
// left out is listed with the reason.

#include "app/jobs/endecode_job.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
} // namespace morvel::test

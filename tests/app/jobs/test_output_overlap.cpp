// Output folders whose mirrored tree would fall inside what a job reads.

#include "app/jobs/output_overlap.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

TEST(OutputOverlap, RefusesEveryOutputThatLandsInASelectedFolder)
{
    ScratchFolder dir;
    fs::create_directories(dir / "d/p/sub");
    fs::create_directories(dir / "d/q");
    fs::create_directories(dir / "e");
    writeFile(dir / "d/a.txt", "a");
    fs::create_directory_symlink(dir / "d", dir / "link");

    struct Case {
        std::vector<std::string> selection; // below the test's folder
        const char* outDir;
        const char* overlap; // below the test's folder; "" when written
        const char* why;
    };
    const Case cases[] = {
        {{"d/p"}, "d/", "d/p", "the parent mirrors the folder onto itself"},
        {{"d/p"}, "d/p/", "d/p/p", "the folder itself"},
        {{"d/p"}, "d/p/sub/", "d/p/sub/p", "a folder below it"},
        {{"d/p/"}, "d/p/", "d/p", "named with '/', the folder itself is the mirrored root"},
        {{"d/p"}, "link/", "d/p", "another spelling of the parent"},
        {{"d/p", "d/q"}, "d/q/", "d/q/p", "the output lands in another selected folder"},
        {{"d/p"}, "e/", "", "a folder beside it"},
        {{"d/p"}, "d/q/", "", "a sibling folder"},
        {{"d/a.txt"}, "d/", "", "a file beside itself"},
        {{"d/a.txt", "d/p"}, "e/", "", "files and folders into a separate folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> selection;
        for (const std::string& piece : c.selection)
            selection.push_back(dir / piece);
        const std::string message = OutputOverlap(selection, dir / c.outDir);
        if (*c.overlap == '\0') {
            EXPECT_EQ(message, "");
        } else {
            EXPECT_TRUE(message.starts_with("The output folder " + dir / c.overlap)) << message;
        }
    }
}

} // namespace
} // namespace morvel::test

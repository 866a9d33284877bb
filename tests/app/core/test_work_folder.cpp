// The work folder: a configured folder keeps its mode, the program works in
// its own private subfolder, and every start wipes what was left there.

#include "app/core/work_folder.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Returns the permission and special bits (mode & 07777) of the entry itself; lstat does not
// follow a link, so a link reports its own mode.
int modeOf(const std::string& name)
{
    struct stat info {};
    EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
    return static_cast<int>(info.st_mode & 07777);
}

// The private subfolder's name: morvel- followed by the effective user id, e.g. morvel-1000 for
// user 1000.
std::string ownName()
{
    return "morvel-" + std::to_string(::geteuid());
}

TEST(WorkFolder, AMissingFolderIsCreatedPrivateWithAPrivateSubfolder)
{
    ScratchFolder dir;
    // A trailing slash in the configured path is accepted; the returned Path ends with a slash
    // after the subfolder.
    const TWorkFolder folder = PrepareWorkFolder(dir / "temp/");
    EXPECT_EQ(folder.Problem, "");
    EXPECT_EQ(folder.Path, dir / ("temp/" + ownName() + "/"));
    EXPECT_EQ(modeOf(dir / "temp"), 0700);
    EXPECT_EQ(modeOf(dir / ("temp/" + ownName())), 0700);
}

TEST(WorkFolder, AConfiguredFolderKeepsItsMode)
{
    // 0755, 0777 and 01777, which has the sticky bit, must be left as configured; only the
    // subfolder is made 0700.
    for (const int mode : {0755, 0777, 01777, 0700}) {
        SCOPED_TRACE(mode);
        ScratchFolder dir;
        fs::create_directory(dir / "shared");
        ::chmod((dir / "shared").c_str(), static_cast<mode_t>(mode));
        const TWorkFolder folder = PrepareWorkFolder(dir / "shared");
        EXPECT_EQ(folder.Problem, "");
        EXPECT_EQ(modeOf(dir / "shared"), mode);
        EXPECT_EQ(modeOf(dir / ("shared/" + ownName())), 0700);
    }
}

TEST(WorkFolder, LinksFilesAndOpenSubfoldersAreRefused)
{
    ScratchFolder dir;
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "link");
    writeFile(dir / "file", "x");
    fs::create_directories(dir / ("wide/" + ownName()));
    ::chmod((dir / ("wide/" + ownName())).c_str(), 0755);
    fs::create_directories(dir / "linkedsub");
    fs::create_directory_symlink(dir / "elsewhere", dir / ("linkedsub/" + ownName()));
    // Five refused configurations: a link to a folder, a regular file, an empty name, a folder
    // whose own subfolder is open to others, and one whose own subfolder is a link.
    for (const std::string& configured : {dir / "link", dir / "file", std::string(), dir / "wide", dir / "linkedsub"}) {
        const TWorkFolder folder = PrepareWorkFolder(configured);
        EXPECT_NE(folder.Problem, "") << configured;
        EXPECT_EQ(folder.Path, "") << configured;
    }
    // Refusing leaves the too-open subfolder's mode as it was, and nothing is created through the
    // links.
    EXPECT_EQ(modeOf(dir / ("wide/" + ownName())), 0755);
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST(WorkFolder, EveryStartWipesWhatWasLeftWithoutFollowingLinks)
{
    ScratchFolder dir;
    const std::string own = PrepareWorkFolder(dir / "temp").Path;
    ASSERT_NE(own, "");
    fs::create_directories(dir / "outside");
    writeFile(dir / "outside/keep.txt", "the user's file");
    writeFile(own + "left.txt", "plain words");
    fs::create_directories(own + "sub");
    writeFile(own + "sub/deeper.jpg", "plain picture");
    fs::create_symlink(dir / "outside/keep.txt", own + "link.txt");
    // Links to a file and to a folder outside sit in the own subfolder; wiping must remove the
    // links themselves and leave what they point to.
    fs::create_directory_symlink(dir / "outside", own + "linkdir");
    writeFile(dir / "temp/beside.txt", "not ours");

    // A second prepare returns the same path and empties it, but leaves files outside the own
    // subfolder alone, even those in the configured folder.
    EXPECT_EQ(PrepareWorkFolder(dir / "temp").Path, own);
    EXPECT_TRUE(fs::is_empty(own));
    EXPECT_EQ(readFile(dir / "outside/keep.txt"), "the user's file");
    EXPECT_EQ(readFile(dir / "temp/beside.txt"), "not ours");
}

} // namespace
} // namespace morvel::test

/*
 * These tests check the file helpers. WipeFile overwrites a file in passes and then deletes it,
 * NotAFileReason and CheckRegularFile refuse names that are no regular file, CollectFiles lists
 * files by mask and attributes, and ForcePath plus a few path queries round it out. Each test
 * builds its files inside its own ScratchFolder. recordPasses hooks into WipeFile after every pass
 * and reads the file back, so the wipe tests can see exactly what each pass left before the
 * delete. The CollectFilesTree fixture builds one fixed tree, with hidden names, wildcard
 * characters in names, links, a dangling link and a fifo, which the CollectFiles tests list in
 * different ways.
 */
#include "components/base/collect_files.h"
#include "components/base/file_utils.h"
#include "components/base/file_wipe.h"
#include "components/base/util_errors.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace morvel {
namespace {

using test::readFile;
using test::ScratchFolder;
using test::writeFile;

// The content cycles through 'a' to 'z', so no byte equals either fill; a byte a pass missed would
// make that pass non-uniform. For example, a size of 28 gives "abc…zab".
std::string patternOfSize(std::size_t size)
{
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>('a' + i % 26);
    return content;
}

// One record is kept for each call of the pass hook.
struct PassSeen {
    std::uint8_t fill;
    std::size_t size;
    bool uniform; // every byte is the pass's fill
};

// Reads the file back after every pass, before the delete.
WipePassHook recordPasses(const std::string& name, std::vector<PassSeen>& seen)
{
    // seen is captured by reference, so the hook must not outlive the vector; name is copied.
    // Passes must arrive numbered 1, 2, 3 and so on, with none skipped.
    return [&seen, name](int pass, std::uint8_t fill) {
        EXPECT_EQ(pass, static_cast<int>(seen.size()) + 1);
        const std::string content = readFile(name);
        // A pass counts as uniform when no byte differs from the fill; an empty read-back would
        // also count as uniform, so the size is checked separately.
        seen.push_back({fill, content.size(), content.find_first_not_of(static_cast<char>(fill)) == std::string::npos});
    };
}

// A file of any non-empty size gets exactly two passes, 0x3E and then 0xC1, which are bitwise
// complements, so every bit is written both ways. The file keeps its size through each pass.
TEST(WipeFile, OverwritesEveryByteTwiceThenDeletes)
{
    // Sizes around the 4096-byte block: none, partial, whole, whole plus one, several plus a rest.
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 3u * 4096u + 5u}) {
        SCOPED_TRACE(size);
        ScratchFolder folder;
        const std::string name = folder / "plain.jpg";
        writeFile(name, patternOfSize(size));
        std::vector<PassSeen> seen;
        EXPECT_TRUE(WipeFile(name, 1, recordPasses(name, seen)));
        EXPECT_FALSE(PathExists(name));
        if (size == 0) {
            EXPECT_TRUE(seen.empty()); // nothing to overwrite, only deleted
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].fill, 0x3E);
        EXPECT_EQ(seen[1].fill, 0xC1);
        for (const PassSeen& pass : seen) {
            EXPECT_EQ(pass.size, size);
            EXPECT_TRUE(pass.uniform);
        }
    }
}

// The count is a number of pass pairs: n above zero gives 2n passes, zero gives none, and a
// negative count is treated as one pair.
TEST(WipeFile, PassCountFollowsCount)
{
    struct Case {
        int count;
        std::vector<std::uint8_t> fills;
    };
    const Case cases[] = {
        {0, {}},                       // only deleted
        {1, {0x3E, 0xC1}},             // what the application passes
        {2, {0x3E, 0xC1, 0x3E, 0xC1}}, // pairs of passes
        {-3, {0x3E, 0xC1}},            // a negative count means one pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ScratchFolder folder;
        const std::string name = folder / "f";
        writeFile(name, "secret");
        std::vector<PassSeen> seen;
        EXPECT_TRUE(WipeFile(name, c.count, recordPasses(name, seen)));
        std::vector<std::uint8_t> fills;
        for (const PassSeen& pass : seen)
            fills.push_back(pass.fill);
        EXPECT_EQ(fills, c.fills);
        EXPECT_FALSE(PathExists(name));
    }
}

TEST(WipeFile, OverwritesTheDataInPlace)
{
    // A descriptor opened before shows what is left on the disk's blocks of
    // the file: the data was overwritten, not replaced by a new file.
    ScratchFolder folder;
    const std::string name = folder / "plain.txt";
    writeFile(name, patternOfSize(10000));
    // This descriptor keeps the old inode readable after the unlink, so the pread below sees the
    // data the last pass wrote there.
    const int before = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(before, 0);
    EXPECT_TRUE(WipeFile(name, 1));
    EXPECT_FALSE(PathExists(name));
    std::string left(10000, '\0');
    EXPECT_EQ(pread(before, left.data(), left.size(), 0), 10000);
    close(before);
    // Every byte holds 0xC1, the fill of the final pass, which shows the same blocks were
    // overwritten.
    EXPECT_EQ(left, std::string(10000, static_cast<char>(0xC1)));
}

// A backup made of hard links shares the contents: wiping them through one
// name would destroy every copy.
TEST(WipeFile, AFileWithOtherHardLinksLosesOnlyThisName)
{
    ScratchFolder folder;
    const std::string name = folder / "h1.txt";
    const std::string other = folder / "h2.txt";
    const std::string contents = patternOfSize(10000);
    writeFile(name, contents);
    ASSERT_EQ(link(name.c_str(), other.c_str()), 0);
    std::vector<PassSeen> seen;
    // While the link count is above one, WipeFile only unlinks this name, and the hook is never
    // called.
    EXPECT_TRUE(WipeFile(name, 1, recordPasses(name, seen)));
    EXPECT_FALSE(PathExists(name));
    EXPECT_TRUE(seen.empty()) << "not a byte overwritten";
    EXPECT_EQ(readFile(other), contents);

    // The last name left is wiped as any file.
    EXPECT_TRUE(WipeFile(other, 1, recordPasses(other, seen)));
    EXPECT_EQ(seen.size(), 2u);
}

TEST(WipeFile, RemovesOnlyTheLinkOfASymbolicLink)
{
    ScratchFolder folder;
    const std::string target = folder / "target.txt";
    const std::string link = folder / "link.txt";
    writeFile(target, "keep me");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The link is removed, and the file it points to is neither overwritten nor deleted.
    EXPECT_TRUE(WipeFile(link, 1));
    EXPECT_FALSE(PathExists(link));
    EXPECT_EQ(readFile(target), "keep me");
}

TEST(WipeFile, MissingNameIsNothingToDo)
{
    ScratchFolder folder;
    // A name that does not exist counts as success.
    EXPECT_TRUE(WipeFile(folder / "absent", 1));
}

TEST(WipeFile, SpecialFilesAreRemovedWithoutBeingOpened)
{
    // Opening a pipe for writing would block until a reader comes.
    ScratchFolder folder;
    const std::string pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The fifo is only unlinked, and WipeFile still reports success.
    EXPECT_TRUE(WipeFile(pipe, 1));
    EXPECT_FALSE(PathExists(pipe));
}

// Found by a look-up alone: opening the pipe would block the test for good.
TEST(NotAFile, SaysWhatANameIsWhenItIsNoFile)
{
    ScratchFolder folder;
    const std::string file = folder / "file.txt";
    writeFile(file, "x");
    const std::string pipe = folder / "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string socketName = folder / "socket";
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zero-filled and at most size minus one bytes are copied, so sun_path always
    // stays terminated; a longer name would be cut short.
    socketName.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink(file.c_str(), (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink(pipe.c_str(), (folder / "pipe-link").c_str()), 0);

    struct Case {
        std::string name;
        std::string kind; // empty: nothing to refuse
        const char* why;
    };
    const Case cases[] = {
        {file, "", "a regular file"},
        {folder / "link", "", "a link to a regular file"},
        {folder / "absent", "", "nothing there: the open says so"},
        {"", "", "no name"},
        {folder.path(), "a folder", "a folder named as a file"},
        {pipe, "a named pipe", "a named pipe"},
        {folder / "pipe-link", "a named pipe", "a link to a named pipe"},
        {"/dev/null", "a device", "a character device"},
        {socketName, "a socket", "a socket"},
    };
    for (const Case& c : cases) {
        // A refusal reads, for example, "\"/tmp/s/pipe\" is a named pipe, not a file."; an empty
        // name and an absent name get no text. Links are followed, so the link to the pipe is
        // reported as a named pipe.
        const std::string expected = c.kind.empty() ? "" : "\"" + c.name + "\" is " + c.kind + ", not a file.";
        EXPECT_EQ(NotAFileReason(c.name), expected) << c.why;
        // CheckRegularFile throws EFOpenError exactly in the cases where NotAFileReason gives a
        // text.
        if (c.kind.empty())
            EXPECT_NO_THROW(CheckRegularFile(c.name)) << c.why;
        else
            EXPECT_THROW(CheckRegularFile(c.name), EFOpenError) << c.why;
    }
    ::close(server);
}

TEST(WipeFile, ReportsANameItCannotDelete)
{
    ScratchFolder folder;
    const std::string dir = folder / "dir";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    // A folder cannot be wiped: WipeFile returns false and the folder stays.
    EXPECT_FALSE(WipeFile(dir, 1));
    EXPECT_TRUE(IsDirectory(dir));
}

TEST(WipeFile, OpenFailureRaisesAndKeepsTheFile)
{
    // Root can open a mode-0400 file for writing, so the expected failure would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens read-only files for writing";
    ScratchFolder folder;
    const std::string name = folder / "readonly";
    writeFile(name, "data");
    ASSERT_EQ(chmod(name.c_str(), 0400), 0);
    // The open fails before any pass runs, so the exception leaves the contents untouched.
    EXPECT_THROW(WipeFile(name, 1), EFOpenError);
    EXPECT_EQ(readFile(name), "data");
}

class CollectFilesTree : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp ends only SetUp; the test body then runs against a partial tree.
    void SetUp() override
    {
        for (const char* dir : {"sub2", "sub2/deep", "sub1", ".dotdir", "we*rd?"})
            ASSERT_EQ(mkdir((folder / dir).c_str(), 0700), 0);
        for (const char* file : {"b.txt", "a b.txt", ".hidden", "star*.txt", "q?.txt", "sub2/z.txt", "sub2/deep/d.txt",
                                 "sub1/y.txt", ".dotdir/x.txt", "we*rd?/w.txt", "notes.doc"})
            writeFile(folder / file, file);
        // The link targets are relative, so they resolve inside the scratch folder itself.
        ASSERT_EQ(symlink("sub1", (folder / "linkdir").c_str()), 0);
        ASSERT_EQ(symlink("b.txt", (folder / "linkfile").c_str()), 0);
        ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);
        ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    }

    // Checks that each name starts with the folder path plus "/" (rfind at 0 tests for a prefix)
    // and strips that prefix; for example, "/tmp/s/sub1/y.txt" under "/tmp/s" becomes
    // "sub1/y.txt".
    std::vector<std::string> relative(const std::vector<std::string>& names) const
    {
        std::vector<std::string> result;
        for (const std::string& name : names) {
            EXPECT_EQ(name.rfind(folder.path() + "/", 0), 0u) << name;
            result.push_back(name.substr(folder.path().size() + 1));
        }
        return result;
    }

    ScratchFolder folder;
};

// Each level is sorted by name, and ".hidden" sorts first because '.' comes before 'a'. The mask
// "*.*" also matches names with no dot, such as linkfile. The listing leaves out folders, the
// dangling link and the fifo. It does not descend through linkdir, so y.txt appears only once, as
// sub1/y.txt.
TEST_F(CollectFilesTree, ListsTheStartFolderFirstThenSubfoldersBreadthFirst)
{
    // The jobs' call: every attribute, any bit shared, full names, recursive.
    std::vector<std::string> list{"kept"};
    EXPECT_TRUE(CollectFiles(folder / "*.*", faAnyFile, list, AttributeMatch::AnyBit, {}, cfFullNames | cfRecursive));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "kept"); // the caller's list is appended to
    list.erase(list.begin());
    const std::vector<std::string> expected = {
        ".hidden",         "a b.txt",    "b.txt",      "linkfile",
        "notes.doc",       "q?.txt",     "star*.txt",                  // start folder
        ".dotdir/x.txt",   "sub1/y.txt", "sub2/z.txt", "we*rd?/w.txt", // first level
        "sub2/deep/d.txt",                                             // second level
    };
    EXPECT_EQ(relative(list), expected);
}

TEST_F(CollectFilesTree, MaskAndBareNames)
{
    std::vector<std::string> list;
    // Without cfFullNames, the list holds bare names.
    EXPECT_TRUE(CollectFiles(folder / "*.txt", faAnyFile, list));
    EXPECT_EQ(list, (std::vector<std::string>{"a b.txt", "b.txt", "q?.txt", "star*.txt"}));

    // '?' in a mask still means one character; the names it finds are plain.
    list.clear();
    EXPECT_TRUE(CollectFiles(folder / "q?.txt", faAnyFile, list));
    EXPECT_EQ(list, (std::vector<std::string>{"q?.txt"}));

    // A folder name holding wildcards is a plain name.
    list.clear();
    EXPECT_TRUE(CollectFiles(folder / "we*rd?/*.*", faAnyFile, list));
    EXPECT_EQ(list, (std::vector<std::string>{"w.txt"}));
}

// The cases show how attributes are derived: a name starting with a dot carries both faHidden and
// faArchive, and regular files, including a link to one, carry only faArchive. Folders, and a link
// to one, carry faDirectory. .dotdir appears only when faHidden is asked for. Exact and Subset
// give the same list here. Callback with no function matches nothing.
TEST_F(CollectFilesTree, AttributeTests)
{
    struct Case {
        int attr;
        AttributeMatch test;
        std::vector<std::string> expected;
        const char* why;
    };
    const Case cases[] = {
        {faHidden, AttributeMatch::AnyBit, {".hidden"}, "only hidden files"},
        {faHidden | faArchive, AttributeMatch::AllBits, {".hidden"}, "hidden and archive"},
        {faArchive,
         AttributeMatch::Exact,
         {"a b.txt", "b.txt", "linkfile", "notes.doc", "q?.txt", "star*.txt"},
         "plain files only"},
        {faArchive,
         AttributeMatch::Subset,
         {"a b.txt", "b.txt", "linkfile", "notes.doc", "q?.txt", "star*.txt"},
         "nothing beyond archive"},
        {faDirectory,
         AttributeMatch::AnyBit,
         {"linkdir", "sub1", "sub2", "we*rd?"},
         "folders when asked for, a link to one too"},
        {faDirectory | faHidden,
         AttributeMatch::AnyBit,
         {".dotdir", ".hidden", "linkdir", "sub1", "sub2", "we*rd?"},
         "hidden entries only when hidden is asked for"},
        {faArchive, AttributeMatch::Callback, {}, "no callback, no match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> list;
        EXPECT_TRUE(CollectFiles(folder / "*.*", c.attr, list, c.test));
        EXPECT_EQ(list, c.expected);
    }
}

TEST_F(CollectFilesTree, CallbackDecides)
{
    std::vector<std::string> list;
    // Of faAnyFile, only the read-only, hidden, system and archive bits reach the callback. The
    // archive test keeps folders out, and only b.txt starts with 'b'.
    const FileMatchCallback startsWithB = [](int attr, const FoundFile& found) {
        EXPECT_EQ(attr, faReadOnly | faHidden | faSysFile | faArchive);
        return found.name[0] == 'b' && (found.attributes & faArchive);
    };
    EXPECT_TRUE(CollectFiles(folder / "*.*", faAnyFile, list, AttributeMatch::Callback, startsWithB));
    EXPECT_EQ(list, (std::vector<std::string>{"b.txt"}));
}

TEST_F(CollectFilesTree, FolderPatternLimitsWhichFoldersAreSearched)
{
    std::vector<std::string> list;
    EXPECT_TRUE(CollectFiles(folder / "*.*", faAnyFile, list, AttributeMatch::AnyBit, {},
                             cfFullNames | cfRecursive | cfMaskedFolders, "*/sub?/"));
    EXPECT_EQ(relative(list), (std::vector<std::string>{"sub1/y.txt", "sub2/z.txt"}));
}

TEST(CollectFiles, UnreadableFolderIsReported)
{
    std::vector<std::string> list;
    // A start folder that cannot be read makes CollectFiles return false and leaves the list
    // empty.
    EXPECT_FALSE(CollectFiles("/nonexistent-morvel-folder/*.*", faAnyFile, list));
    EXPECT_TRUE(list.empty());
}

TEST(ForcePath, CreatesNestedFolders)
{
    ScratchFolder folder;
    const std::string deep = folder / "x/y/z/";
    // Every missing level is created; a path that already exists, and the root, also return true.
    EXPECT_TRUE(ForcePath(deep));
    for (const char* dir : {"x", "x/y", "x/y/z"})
        EXPECT_TRUE(IsDirectory(folder / dir)) << dir;
    EXPECT_TRUE(ForcePath(deep)); // already there
    EXPECT_TRUE(ForcePath("/"));
}

TEST(ForcePath, ModeOfCreatedFolders)
{
    ScratchFolder folder;
    const std::string dir = folder / "work";
    ASSERT_TRUE(ForcePath(dir, 0700));
    struct stat info {};
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    // The requested mode is applied to the folders ForcePath creates.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ForcePath, FailsBelowAFile)
{
    ScratchFolder folder;
    writeFile(folder / "file", "x");
    // A regular file in the way fails both a path below it and its own name.
    EXPECT_FALSE(ForcePath(folder / "file/sub"));
    EXPECT_FALSE(ForcePath(folder / "file"));
}

TEST(ForcePath, EmptyNameRaises)
{
    try {
        ForcePath("");
        FAIL() << "no exception";
    } catch (const EJclFileUtilsError& error) {
        // An empty name throws, carrying a fixed message.
        EXPECT_STREQ(error.what(), "Unable to create directory");
    }
}

TEST(FileTests, ExistenceSizeAndFolder)
{
    ScratchFolder folder;
    writeFile(folder / "five", "12345");
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0700), 0);
    ASSERT_EQ(symlink("dir", (folder / "dirlink").c_str()), 0);
    ASSERT_EQ(symlink("none", (folder / "dangling").c_str()), 0);
    struct Case {
        const char* name;
        bool exists;
        std::int64_t size;
        bool directory;
    };
    // PathExists does not follow links, so a dangling link exists; IsDirectory does follow them.
    // FindFileSize gives -1 for a missing name and 0 for a folder or a dangling link.
    const Case cases[] = {
        {"five", true, 5, false},     // a regular file
        {"dir", true, 0, true},       // a folder has no size
        {"dirlink", true, 0, true},   // a link to a folder is a folder
        {"dangling", true, 0, false}, // the link itself is there
        {"missing", false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathExists(folder / c.name), c.exists);
        EXPECT_EQ(FindFileSize(folder / c.name), c.size);
        EXPECT_EQ(IsDirectory(folder / c.name), c.directory);
    }
}

TEST(PathSeparator, AddAndRemove)
{
    // AddPathSeparator adds one separator only when none ends the path, and an empty path becomes
    // "/". RemovePathSeparator takes off just one trailing separator.
    EXPECT_EQ(AddPathSeparator(""), "/");
    EXPECT_EQ(AddPathSeparator("/a"), "/a/");
    EXPECT_EQ(AddPathSeparator("/a/"), "/a/");
    EXPECT_EQ(RemovePathSeparator("/a/"), "/a");
    EXPECT_EQ(RemovePathSeparator("/a//"), "/a/");
    EXPECT_EQ(RemovePathSeparator("/a"), "/a");
    EXPECT_EQ(RemovePathSeparator(""), "");
}

} // namespace
} // namespace morvel

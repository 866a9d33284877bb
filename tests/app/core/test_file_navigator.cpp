// Stepping through a folder without widgets: the list a folder gives, the
// file Next and Previous show around its ends and past missing files, the
// nine lists and which timer moves on by itself.

#include "app/core/file_navigator.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace morvel::test {
namespace {

using Names = std::vector<std::string>;

// A navigator over the names given, filled from a folder that holds them.
class FileNavigator : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder and an empty navigator. Expected lists hold full
    // paths, because at() joins a name onto the folder with its "/" operator.
    ScratchFolder dir;
    TFileNavigator navigator;

    std::string at(const std::string& name) const { return dir / name; }

    // Each file is written holding its own name as content, then the navigator is filled from the
    // full path of the current file.
    void fillWith(const Names& names, const std::string& current)
    {
        for (const std::string& name : names)
            writeFile(at(name), name);
        navigator.Fill(at(current));
    }

    Names inFolder(const Names& names) const
    {
        Names out;
        for (const std::string& name : names)
            out.push_back(at(name));
        return out;
    }
};

struct FillCase {
    Names files;
    const char* current;
    Names listed;
    const char* why;
};

TEST_F(FileNavigator, FillListsTheFolderSortedWithoutCase)
{
    // clang-format off
    const FillCase cases[] = {
        {{"b.txt", "A.txt", "c.jpg"}, "b.txt", {"A.txt", "b.txt", "c.jpg"}, "a text lists every file, case aside"},
        {{"b.txt", "A.bmp", "c.jpg"}, "c.jpg", {"A.bmp", "c.jpg"},          "a picture lists only the pictures"},
        {{"a.TXT", "A.txt"},           "a.TXT", {"A.txt", "a.TXT"},          "names equal but for case: byte order"},
        {{"x.gif"},                    "y.gif", {"x.gif"},                   "the current file need not exist"},
    };
    // clang-format on
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchFolder folder;
        for (const std::string& name : c.files)
            writeFile(folder / name, name);
        // The directory "sub.jpg" has a picture extension, so Fill must leave out directories as
        // well as files of the wrong kind. Each case uses its own folder and navigator so that
        // files from one case cannot show up in another.
        std::filesystem::create_directory(folder / "sub.jpg");
        TFileNavigator fresh;
        fresh.Fill(folder / c.current);
        Names expected;
        for (const std::string& name : c.listed)
            expected.push_back(folder / name);
        EXPECT_EQ(fresh.Files(), expected); // never the folder "sub.jpg"
    }
}

struct StepCase {
    const char* current;
    int next;
    int previous;
    const char* why;
};

// The indices point into the sorted Files() list. A current file that is not listed, such as
// "x.txt", steps Next to 0 and Previous to the last index, 2.
TEST_F(FileNavigator, NextAndPreviousGoRoundTheEnds)
{
    fillWith({"a.txt", "b.txt", "c.txt"}, "a.txt");
    // clang-format off
    const StepCase cases[] = {
        {"a.txt", 1, 2, "the first: Previous goes round to the last"},
        {"b.txt", 2, 0, "in the middle"},
        {"c.txt", 0, 1, "the last: Next goes round to the first"},
        {"x.txt", 0, 2, "not in the list: Next the first, Previous the last"},
    };
    // clang-format on
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(navigator.NextIndex(at(c.current)), c.next);
        EXPECT_EQ(navigator.PreviousIndex(at(c.current)), c.previous);
    }
}

// Before Fill the list is empty: both steps give -1, and ShowAt gives -1 without calling its
// callback.
TEST_F(FileNavigator, NoListNoStep)
{
    EXPECT_EQ(navigator.NextIndex("a.txt"), -1);
    EXPECT_EQ(navigator.PreviousIndex("a.txt"), -1);
    EXPECT_EQ(navigator.ShowAt(0, [](const std::string&) { ADD_FAILURE() << "nothing to show"; }), -1);
}

struct ShowCase {
    int index;
    std::set<std::string> missing;
    Names viewed;
    int shown;
    const char* why;
};

// ShowAt hands the file at the given index to the callback. When the callback calls Forget on that
// file, the file that moves into its place is tried next, and past the end it goes round to the
// first. An index past the end starts at the first. ShowAt returns the index that was shown, or -1
// once every file has been forgotten.
TEST_F(FileNavigator, ShowAtPassesOverFilesThatAreGone)
{
    // clang-format off
    const ShowCase cases[] = {
        {1,  {},                       {"b.txt"},                   1,  "a file that is there is shown"},
        {1,  {"b.txt"},                {"b.txt", "c.txt"},          1,  "a missing file: the next takes its place"},
        {2,  {"c.txt"},                {"c.txt", "a.txt"},          0,  "the missing last: round to the first"},
        {7,  {},                       {"a.txt"},                   0,  "out of range: the first"},
        {0,  {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt", "c.txt"}, -1, "all gone: the list runs empty"},
    };
    // clang-format on
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.why);
        ScratchFolder folder;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            writeFile(folder / name, name);
        TFileNavigator fresh;
        fresh.Fill(folder / "a.txt");
        Names viewed;
        const int shown = fresh.ShowAt(c.index, [&](const std::string& name) {
            // Takes off the folder path and the "/" after it, so the case tables can hold bare
            // names.
            viewed.push_back(name.substr(folder.path().size() + 1));
            if (c.missing.count(viewed.back()))
                fresh.Forget(name);
        });
        EXPECT_EQ(viewed, c.viewed);
        EXPECT_EQ(shown, c.shown);
    }
}

struct AddCase {
    int list;
    const char* name;
    bool added;
    const char* why;
};

// The steps run in order on one navigator, so the second "a" for list 1 finds the first one there
// and is refused. Only lists 1 to 9 exist, and an empty name is never added.
TEST_F(FileNavigator, ListsTakeEachFileOnce)
{
    // clang-format off
    const AddCase steps[] = {
        {1,  "a", true,  "a first entry"},
        {1,  "a", false, "the same file twice: kept once"},
        {2,  "a", true,  "each list is its own"},
        {9,  "b", true,  "the last list"},
        {0,  "b", false, "there is no list 0"},
        {10, "b", false, "nor a list 10"},
        {3,  "",  false, "nothing shown: nothing added"},
    };
    // clang-format on
    for (const AddCase& c : steps) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(navigator.AddToList(c.list, c.name), c.added);
    }
    EXPECT_EQ(*navigator.SessionList(1), Names{"a"});
    EXPECT_EQ(*navigator.SessionList(9), Names{"b"});
    // SessionList gives null both for a list that was never added to and for a number outside 1 to
    // 9, so a caller must check the pointer before using it.
    EXPECT_EQ(navigator.SessionList(3), nullptr); // nothing was ever added to it
    EXPECT_EQ(navigator.SessionList(0), nullptr);
    EXPECT_EQ(navigator.SessionList(10), nullptr);
}

// Position counts on the shortened list, so "c.txt" moves from third place to "2/2" once "b.txt"
// is forgotten.
TEST_F(FileNavigator, ForgetDropsOnlyThatFile)
{
    fillWith({"a.txt", "b.txt", "c.txt"}, "a.txt");
    navigator.Forget(at("b.txt"));
    navigator.Forget(at("x.txt")); // not listed: nothing changes
    EXPECT_EQ(navigator.Files(), inFolder({"a.txt", "c.txt"}));
    EXPECT_EQ(navigator.Position(at("c.txt")).text, "2/2");
}

struct AutoCase {
    TPaneKind shown;
    TAutoStep step;
    const char* why;
};

TEST(FileNavigatorAutoStep, TheKindOfFileChoosesTheTimer)
{
    // clang-format off
    const AutoCase cases[] = {
        {TPaneKind::Picture, TAutoStep::Slideshow,  "a picture steps to the next"},
        {TPaneKind::Html,    TAutoStep::None,       "a page does not move"},
        {TPaneKind::Text,    TAutoStep::AutoScroll, "a text scrolls"},
        {TPaneKind::Rtf,     TAutoStep::AutoScroll, "a rich text too"},
        {TPaneKind::Pdf,     TAutoStep::AutoScroll, "any other kind scrolls"},
        {TPaneKind::None,    TAutoStep::AutoScroll, "nothing shown yet"},
    };
    // clang-format on
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.why);
        // AutoStepFor is static and depends only on the kind shown: a picture gets the slideshow,
        // a page gets nothing, and every other kind, None included, gets the auto-scroll.
        EXPECT_EQ(TFileNavigator::AutoStepFor(c.shown), c.step);
    }
}

} // namespace
} // namespace morvel::test

// Copying, moving, wiping and listing the file shown, without a window.

#include "app/dialogs/copy_dialog.h"
#include "app/core/file_navigator.h"
#include "app/window/shown_file_actions.h"
#include "app/dialogs/ui_hooks.h"
#include "tests/components/scratch_folder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Drives TShownFileActions without a window: the shown file, the copy dialog's choice, the status
// reports, what is viewed after a wipe and where a moved file is followed are all fields that the
// tests set or read, and every message box goes through the sink set in SetUp.
class ShownFileActions : public ::testing::Test {
protected:
    ScratchFolder dir;
    TFileNavigator navigator;
    std::string shown;
    std::string folder; // the copy dialog's answer; empty: Cancel
    std::vector<QString> questions;
    // No until a test says otherwise, so any question asked is refused.
    QMessageBox::StandardButton answer = QMessageBox::No;
    std::vector<QString> reports;
    std::vector<std::string> views; // what was shown in place of a wiped file; "": nothing
    bool viewsShow = false;         // else Shown stays as the test set it
    bool viewRefused = false;       // as when a password prompt is cancelled
    // The callbacks, in order, give the file shown, answer the copy dialog, take a report, view
    // the file that replaces a wiped one, and follow a moved file.
    TShownFileActions actions{nullptr,
                              navigator,
                              {[this] { return shown; },
                               [this](const std::string&, bool) {
                                   // The file and flag passed in are ignored; the choice carries
                                   // only the target folder.
                                   return folder.empty() ? std::nullopt
                                                         : std::optional<TCopyChoice>(TCopyChoice{folder});
                               },
                               [this](const QString& text) { reports.push_back(text); },
                               [this](const std::string& file) {
                                   views.push_back(file);
                                   // An empty file (panes emptied) always becomes Shown; a real
                                   // one does only when its view is not refused, so a refused view
                                   // leaves Shown unchanged.
                                   if (viewsShow && (file.empty() || !viewRefused))
                                       shown = file;
                               },
                               [this](const std::string& file) { followed.push_back(file); }}};
    // Declared after actions, but the callback reaches it through this only when called, by which
    // time every member exists.
    std::vector<std::string> followed; // where a moved file was shown

    void SetUp() override
    {
        fs::create_directories(dir / "dst");
        // Each file holds its own name, so readFile tells which file a copy or a hard link shares.
        for (const char* name : {"a.txt", "b.txt"})
            std::ofstream(dir / name) << name;
        shown = dir / "a.txt";
        // The list holds a.txt and b.txt; dst, a folder, is not listed, as the size check of 2
        // relies on.
        navigator.Fill(shown);
        // Records each question and returns answer, whatever buttons were offered.
        SetMessageSink([this](const QString& text, QMessageBox::StandardButtons) {
            questions.push_back(text);
            return answer;
        });
    }
    // Later tests get real message boxes again.
    void TearDown() override { SetMessageSink({}); }
};

TEST_F(ShownFileActions, AnExistingTargetIsReplacedOnlyOnYes)
{
    folder = dir / "dst";
    std::ofstream(dir / "dst/a.txt") << "the user's own";
    // dst/a.txt exists and answer is No: the copy asks once, then does nothing and reports
    // nothing.
    actions.CopyOrMove(false);
    // The question names the file it would replace.
    EXPECT_EQ(questions, std::vector<QString>{
                             QString::fromStdString("File [" + dir / "dst/a.txt" + "] already exists. Overwrite?")});
    EXPECT_TRUE(reports.empty());
    answer = QMessageBox::Yes;
    actions.CopyOrMove(false);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("copy file - done!")}) << questions.back().toStdString();
    EXPECT_EQ(navigator.Files().size(), 2u) << "a copy keeps the list";

    // The move replaces the copy just made, confirmed by the same Yes.
    actions.CopyOrMove(true);
    EXPECT_FALSE(fs::exists(shown));
    EXPECT_EQ(reports.back(), "move file - done!");
    EXPECT_EQ(navigator.Files(), std::vector<std::string>{dir / "b.txt"}) << "a move leaves the list";
    EXPECT_EQ(followed, std::vector<std::string>{dir / "dst/a.txt"}) << "the window follows the moved file";
}

// The first call has no target folder, as when the dialog is cancelled; the rest have no file
// shown.
TEST_F(ShownFileActions, NothingHappensWithoutAFileOrATarget)
{
    actions.CopyOrMove(false);
    shown.clear();
    folder = dir / "dst";
    actions.CopyOrMove(true);
    actions.Delete();
    actions.AddToList(1);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(reports.empty());
    // A list never added to does not exist at all.
    EXPECT_EQ(navigator.SessionList(1), nullptr);
    EXPECT_TRUE(fs::exists(dir / "a.txt"));
}

// The wipe cannot be undone: the question names the file and Enter keeps it.
TEST_F(ShownFileActions, DeleteAsksWithTheNameAndNoAsTheDefault)
{
    // With no sink, Delete shows a real QMessageBox, whose own event loop runs the timer below.
    SetMessageSink({});
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    std::function<void()> look;
    // Polls every 10 ms until the box is the active modal widget, reads its text and default
    // button, then clicks No.
    look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, look);
            return;
        }
        text = box->text();
        defaultButton = box->standardButton(box->defaultButton());
        box->button(QMessageBox::No)->click();
    };
    QTimer::singleShot(0, look);
    actions.Delete();
    EXPECT_EQ(text, QString::fromStdString("Delete file?\n" + shown));
    EXPECT_EQ(defaultButton, QMessageBox::No);
    EXPECT_TRUE(fs::exists(shown));

    answer = QMessageBox::Yes;
    // Reinstalls the recording sink, which now answers Yes, and refills the list; shown is still
    // dir/a.txt.
    SetUp();
    actions.Delete();
    EXPECT_FALSE(fs::exists(shown));
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("file deleted!")});
    EXPECT_EQ(navigator.Files(), std::vector<std::string>{dir / "b.txt"});
}

// A backup made of hard links shares the contents: Delete takes only the
// name shown, and the question says so.
TEST_F(ShownFileActions, DeleteOfAHardLinkedFileRemovesOnlyItsName)
{
    struct LinkCase {
        int otherNames;
        const char* says;
    };
    // The question adds a line counting the other names: "name" for 1, "names" for 2.
    const LinkCase cases[] = {
        {1, "\nOnly this name is removed: the contents stay under 1 other name."},
        {2, "\nOnly this name is removed: the contents stay under 2 other names."},
    };
    answer = QMessageBox::Yes;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.otherNames);
        // The previous round wiped a.txt; SetUp writes it anew before its links are made.
        SetUp();
        questions.clear();
        reports.clear();
        std::vector<std::string> others;
        for (int i = 0; i < c.otherNames; ++i) {
            others.push_back(dir / ("backup-" + std::to_string(i) + ".txt"));
            fs::create_hard_link(shown, others.back());
        }
        actions.Delete();
        EXPECT_EQ(questions, std::vector<QString>{QString::fromStdString("Delete file?\n" + shown) + c.says});
        EXPECT_FALSE(fs::exists(shown));
        for (const std::string& other : others)
            EXPECT_EQ(readFile(other), "a.txt");
        EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("file deleted!")});
        // Removed so that the next round's folder holds only its own links.
        for (const std::string& other : others)
            fs::remove(other);
    }
}

// The file that takes the wiped one's place in the list shows, around the
// end as Next steps; the panes empty when none does; and neither the file
// list nor the nine lists offer the wiped file again.
TEST_F(ShownFileActions, DeleteShowsTheNextFileAndNeverOffersTheWipedOne)
{
    struct Case {
        const char* why;
        std::vector<std::string> listed;
        std::string wiped;
        bool refused;                   // the next file's view is refused
        std::vector<std::string> views; // "": the panes emptied
        std::string previous;           // where Previous steps from the file shown; "": nowhere
    };
    // First case traced: a, b, c listed, b wiped, so c is viewed and shown, and Previous from c
    // skips the wiped b to reach a. With nothing shown, Previous steps to the last file, so the
    // refused case gives c.
    const Case cases[] = {
        {"the one after it", {"a.txt", "b.txt", "c.txt"}, "b.txt", false, {"c.txt"}, "a.txt"},
        {"the last: the first", {"a.txt", "b.txt", "c.txt"}, "c.txt", false, {"a.txt"}, "b.txt"},
        {"the only one: nothing", {"a.txt"}, "a.txt", false, {""}, ""},
        {"not listed: nothing", {"a.txt", "b.txt"}, "other/x.txt", false, {""}, "b.txt"},
        {"a view refused: nothing", {"a.txt", "b.txt", "c.txt"}, "a.txt", true, {"b.txt", ""}, "c.txt"},
    };
    answer = QMessageBox::Yes;
    viewsShow = true;
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A folder per round keeps earlier rounds' files out of the list; list 1 still carries
        // them across rounds.
        const fs::path folder = dir / ("round" + std::to_string(++round));
        const auto at = [&](const std::string& name) { return name.empty() ? name : (folder / name).string(); };
        fs::create_directories(folder / "other");
        for (const std::string& name : c.listed)
            std::ofstream(at(name)) << name;
        // Makes the unlisted file under other/; for a listed name it rewrites the same contents.
        std::ofstream(at(c.wiped)) << c.wiped;
        navigator.Fill(at(c.listed.front()));
        shown = at(c.wiped);
        // List 1 holds the wiped file, so the check below shows Delete takes it out of the nine
        // lists too.
        navigator.AddToList(1, shown);
        navigator.AddToList(1, at(c.listed.back()));
        views.clear();
        reports.clear();
        viewRefused = c.refused;

        actions.Delete();
        EXPECT_FALSE(fs::exists(at(c.wiped)));
        std::vector<std::string> expected;
        for (const std::string& name : c.views)
            expected.push_back(at(name));
        EXPECT_EQ(views, expected);
        // Empty when the panes were emptied, refused or not.
        EXPECT_EQ(shown, at(c.views.back()));
        EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("file deleted!")});
        const TFileNavigator& lists = navigator;
        for (const std::vector<std::string>* list : {&lists.Files(), lists.SessionList(1)})
            EXPECT_EQ(std::count(list->begin(), list->end(), at(c.wiped)), 0);
        // A negative index means Previous goes nowhere.
        const int previous = navigator.PreviousIndex(shown);
        EXPECT_EQ(previous < 0 ? std::string() : navigator.Files()[static_cast<std::size_t>(previous)], at(c.previous));
    }
}

TEST_F(ShownFileActions, AFileJoinsAListOnce)
{
    actions.AddToList(3);
    // The second add neither reports nor duplicates the entry.
    actions.AddToList(3);
    EXPECT_EQ(reports, std::vector<QString>{QStringLiteral("added to filelist 3")});
    EXPECT_EQ(*navigator.SessionList(3), std::vector<std::string>{shown});
}

} // namespace
} // namespace morvel::test

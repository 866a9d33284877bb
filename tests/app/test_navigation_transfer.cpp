// Copying, moving and deleting the file shown, and the lists dialog that
// copies and moves whole lists.
#include "tests/app/view_fixture.h"

#include "app/dialogs/copy_dialog.h"
#include "app/dialogs/lists_dialog.h"
#include "app/core/version.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Starts with a.txt, b.txt and c.txt in src, an empty dst, and a.txt shown with its folder listed.
// The fixture's dialog hook stands in for the user at the copy dialog: tests set target and
// answer, then read messages and the status.
class Transfer : public ViewFixture {
protected:
    QString target; // what the user types into the copy dialog
    // Counts the copy dialogs the hook saw, so a test can prove that none was opened.
    int copyDialogs = 0;
    QString copyCaption;
    QString copyMessage;

    std::string src(const std::string& name) const { return dir / ("src/" + name); }
    std::string dst(const std::string& name) const { return dir / ("dst/" + name); }

    void SetUp() override
    {
        ViewFixture::SetUp();
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "dst");
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            writeFile(src(name), std::string("content of ") + name);
        target = QString::fromStdString(dir / "dst");
        // Runs in place of every dialog the window opens: other dialogs are rejected, and a copy
        // dialog is recorded and then answered with the target.
        dialogAnswer = [this](QDialog& dialog) {
            auto* copy = qobject_cast<TCopyDlg*>(&dialog);
            if (!copy)
                return static_cast<int>(QDialog::Rejected);
            ++copyDialogs;
            copyCaption = copy->windowTitle();
            copyMessage = copy->Lbl_Message->text();
            // A null string stands for the user cancelling; an empty but non-null string would
            // still be typed and confirmed.
            if (target.isNull())
                return static_cast<int>(QDialog::Rejected);
            // The target goes into the combo box's edit text, OK is pressed through its own
            // handler, and the dialog's result is handed back as exec would return it.
            copy->CB_Directory->setCurrentText(target);
            copy->Btn_OKClick();
            return copy->result();
        };
        form->ViewFile(src("a.txt"));
        form->FillFileList();
    }

    bool listed(const std::string& name) const
    {
        return std::find(form->FileList().begin(), form->FileList().end(), name) != form->FileList().end();
    }
};

TEST_F(Transfer, CopyIntoAFolder)
{
    form->Copy1Click();
    EXPECT_EQ(copyCaption, "Copy");
    EXPECT_EQ(copyMessage, QString::fromStdString("copy [" + src("a.txt") + "] to"));
    EXPECT_EQ(readFile(dst("a.txt")), "content of a.txt");
    EXPECT_EQ(readFile(src("a.txt")), "content of a.txt");
    EXPECT_EQ(form->StatusText(4), "copy file - done!");
    // No message box was raised: dst/a.txt did not exist, so there was nothing to ask.
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(listed(src("a.txt")));
    EXPECT_EQ(listFolder(dir / "dst"), std::vector<std::string>{"a.txt"}); // no temporary left
    // The typed target joined the history once.
    form->Copy1Click();
    EXPECT_EQ(form->CopyDlg->CB_Directory->count(), 1);
}

TEST_F(Transfer, CopyUnderAnotherName)
{
    // A target that is not an existing folder is taken as the new file name, here dst/renamed.txt.
    target = QString::fromStdString(dst("renamed.txt"));
    form->Copy1Click();
    EXPECT_EQ(readFile(dst("renamed.txt")), "content of a.txt");
}

TEST_F(Transfer, AnExistingTargetIsReplacedOnlyOnYes)
{
    writeFile(dst("a.txt"), "old");
    // A marker in status field 4, so any report of the declined copy would show.
    form->SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("before"));
    // Sets the answer to the next message box; messages collects the text of each box.
    answer = QMessageBox::No;
    form->Copy1Click();
    ASSERT_EQ(messages.size(), 1u);
    // The question names the file it would replace.
    EXPECT_EQ(messages[0], QString::fromStdString("File [" + dst("a.txt") + "] already exists. Overwrite?"));
    EXPECT_EQ(readFile(dst("a.txt")), "old");
    EXPECT_EQ(form->StatusText(4), "before"); // nothing reported

    answer = QMessageBox::Yes;
    form->Copy1Click();
    EXPECT_EQ(readFile(dst("a.txt")), "content of a.txt");
    EXPECT_EQ(form->StatusText(4), "copy file - done!");
}

TEST_F(Transfer, CopyOrMoveOntoItselfKeepsTheFile)
{
    target = QString::fromStdString(dir / "src");
    // Copy and move are both tried; each must report the same error and leave the source and its
    // entry untouched.
    for (const bool move : {false, true}) {
        messages.clear();
        if (move)
            form->Move1Click();
        else
            form->Copy1Click();
        ASSERT_EQ(messages.size(), 1u); // no overwrite question: an error
        EXPECT_EQ(messages[0], "Error: Source and target are the same file.");
        EXPECT_EQ(readFile(src("a.txt")), "content of a.txt");
        EXPECT_TRUE(listed(src("a.txt")));
    }
    // A second name of the same file is the same file.
    ASSERT_EQ(::link(src("a.txt").c_str(), dst("a.txt").c_str()), 0);
    // After link, dst/a.txt and src/a.txt are two names of one file, so the move into dst must
    // still be refused and the source kept.
    target = QString::fromStdString(dir / "dst");
    messages.clear();
    form->Move1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(readFile(src("a.txt")), "content of a.txt");
    EXPECT_TRUE(listed(src("a.txt")));
}

TEST_F(Transfer, MoveTakesTheFileOutOfTheList)
{
    form->Move1Click();
    EXPECT_EQ(copyCaption, "Move");
    EXPECT_EQ(copyMessage, QString::fromStdString("move [" + src("a.txt") + "] to"));
    EXPECT_FALSE(fs::exists(src("a.txt")));
    EXPECT_EQ(readFile(dst("a.txt")), "content of a.txt");
    EXPECT_FALSE(listed(src("a.txt")));
    EXPECT_EQ(form->StatusText(4), "move file - done!");
    // The window follows the file to its new name and place.
    EXPECT_EQ(form->CurrentFile(), dst("a.txt"));
    EXPECT_EQ(form->StatusText(0), QString::fromStdString(dst("a.txt")));
    // The list is now the dst folder's, which holds only the moved file.
    EXPECT_EQ(form->FileList(), std::vector<std::string>{dst("a.txt")});
    // Moved there again, it is where it goes: nothing to replace.
    messages.clear();
    form->Move1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: Source and target are the same file.");
    EXPECT_EQ(readFile(dst("a.txt")), "content of a.txt");
}

// A file system that cannot remove a name once (a failing disk, a network
// file system): the move or copy answers with the error, and the file the
// user agreed to replace is back at its name, the source at its own.
std::string gRefusedUnlink; // a name ending so is refused once

// One case of a removal refused by the file system: a name for the test, whether to move or copy,
// and the end of the name to refuse.
struct TRefusedRemoval {
    const char* what;
    bool move;
    const char* refused; // the end of the name whose removal fails
};

class RefusedRemoval : public Transfer, public ::testing::WithParamInterface<TRefusedRemoval> {
protected:
    // Clears the refusal, so one that was never used cannot reach a later test.
    void TearDown() override
    {
        gRefusedUnlink.clear();
        Transfer::TearDown();
    }
};

TEST_P(RefusedRemoval, AnswersTheErrorAndPutsTheReplacedFileBack)
{
    // The target exists and Yes is answered, so after the failure the replaced file must be back
    // at its name.
    writeFile(dst("a.txt"), "the file the user agreed to replace");
    answer = QMessageBox::Yes;
    form->SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("before"));
    // Arms the unlinkat below with the end of the name to refuse.
    gRefusedUnlink = GetParam().refused;
    if (GetParam().move)
        form->Move1Click();
    else
        form->Copy1Click();
    // The interposer clears the string when it refuses, so an empty string proves the removal was
    // tried.
    EXPECT_TRUE(gRefusedUnlink.empty()) << "the removal was never tried";
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].startsWith("Error: ")) << messages[1].toStdString();
    // The marker stays: a failed operation is not reported as done.
    EXPECT_EQ(form->StatusText(4), "before");
    EXPECT_EQ(readFile(src("a.txt")), "content of a.txt");
    EXPECT_EQ(readFile(dst("a.txt")), "the file the user agreed to replace");
    EXPECT_EQ(listFolder(dir / "dst"), std::vector<std::string>{"a.txt"}); // nothing hidden left
    EXPECT_EQ(listFolder(dir / "src"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Transfers, RefusedRemoval,
                         ::testing::Values(TRefusedRemoval{"MoveWhoseSourceStays", true, "src/a.txt"},
                                           TRefusedRemoval{"CopyWhosePartFileStays", false, ".morvel-part"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Transfer, AFailedMoveKeepsFileAndEntry)
{
    // The target lies in a folder that does not exist, so the move cannot write the file.
    target = QString::fromStdString(dir / "missing/a.txt");
    form->Move1Click();
    ASSERT_EQ(messages.size(), 1u);
    // The system's error text, followed by its number in brackets.
    EXPECT_EQ(messages[0], "Error: No such file or directory [2]");
    EXPECT_TRUE(fs::exists(src("a.txt")));
    EXPECT_TRUE(listed(src("a.txt")));
}

TEST_F(Transfer, CancelAndNothingShownDoNothing)
{
    // With a null target the hook cancels both dialogs, so nothing reaches dst.
    target = QString();
    form->Copy1Click();
    form->Move1Click();
    EXPECT_EQ(listFolder(dir / "dst"), std::vector<std::string>{});
    delete form;
    // The window is replaced by a fresh one that shows no file.
    form = CreateApplicationForms();
    copyDialogs = 0;
    form->Copy1Click();
    form->Delete1Click();
    // With nothing shown, copy opens no dialog and delete asks nothing.
    EXPECT_EQ(copyDialogs, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Transfer, DeleteWipesTheFileOnYes)
{
    answer = QMessageBox::No;
    form->Delete1Click();
    ASSERT_EQ(messages.size(), 1u);
    // The question names the file it would wipe.
    EXPECT_EQ(messages[0], QString::fromStdString("Delete file?\n" + src("a.txt")));
    EXPECT_TRUE(fs::exists(src("a.txt")));

    answer = QMessageBox::Yes;
    form->Delete1Click();
    EXPECT_FALSE(fs::exists(src("a.txt")));
    EXPECT_EQ(form->StatusText(4), "file deleted!");
    EXPECT_FALSE(listed(src("a.txt")));
}

// The wiped file's place goes to the next one, and no step and no list
// comes back to it; the last one gone leaves the window empty.
TEST_F(Transfer, DeleteShowsTheNextFileAndNeverTheWipedOneAgain)
{
    answer = QMessageBox::Yes;
    form->ViewFile(src("b.txt"));
    // b.txt goes onto list 3, so the delete can be seen clearing it there too.
    form->AddToList(3);
    form->Delete1Click();
    // After b.txt is deleted, the next entry, c.txt, is shown and read in.
    EXPECT_EQ(form->CurrentFile(), src("c.txt"));
    EXPECT_EQ(form->Memo1()->toPlainText(), "content of c.txt");
    EXPECT_EQ(form->StatusText(0), QString::fromStdString(src("c.txt")));
    EXPECT_EQ(form->StatusText(4), "file deleted!");
    EXPECT_TRUE(form->Navigator().SessionList(3)->empty());
    form->FormKeyUp(Qt::Key_Backspace);
    // Back from c.txt lands on a.txt: b.txt is no longer between them.
    EXPECT_EQ(form->CurrentFile(), src("a.txt"));
    form->FormKeyUp(Qt::Key_Space);
    EXPECT_EQ(form->CurrentFile(), src("c.txt"));

    // c.txt is last in the list [a.txt, c.txt], so deleting it wraps to a.txt; deleting a.txt then
    // empties the list.
    for (const char* last : {"c.txt", "a.txt"}) {
        ASSERT_EQ(form->CurrentFile(), src(last));
        form->Delete1Click();
    }
    EXPECT_TRUE(form->CurrentFile().empty());
    // An empty list leaves no pane shown, the text cleared, the plain version caption and an empty
    // file field, while the report of the last delete stays.
    EXPECT_EQ(form->ShownPane(), TForm1::TPane::None);
    EXPECT_TRUE(form->Memo1()->toPlainText().isEmpty());
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(kVersionCaption));
    EXPECT_EQ(form->StatusText(0), "");
    EXPECT_EQ(form->StatusText(4), "file deleted!");
    messages.clear();
    // Space over an empty list and Delete with nothing shown raise no box.
    form->FormKeyUp(Qt::Key_Space);
    form->Delete1Click();
    EXPECT_TRUE(messages.empty()) << "nothing is shown, so nothing is asked";
}

TEST_F(Transfer, ADeleteThatFailsIsNotReportedAsDone)
{
    // The file is gone before Delete but is still shown and listed, so the question is asked and
    // then the removal fails.
    fs::remove(src("a.txt"));
    answer = QMessageBox::Yes;
    form->SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("before"));
    form->Delete1Click();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Error: No such file or directory [2]");
    EXPECT_EQ(form->StatusText(4), "before");
}

class ListsDialog : public Transfer {
protected:
    // Puts a.txt, b.txt and c.txt on list 2 by showing and adding each one, then shows b.txt and
    // opens the lists dialog.
    void SetUp() override
    {
        Transfer::SetUp();
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            form->ViewFile(src(name));
            form->AddToList(2);
        }
        form->ViewFile(src("b.txt"));
        form->Lists1Click();
    }

    // The dialog that Lists1Click opened, reached through the window's pointer.
    TLists_Dlg& lists() { return *form->Lists_Dlg; }

    std::vector<std::string> shown()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < lists().LB_Lists->count(); ++i)
            entries.push_back(lists().LB_Lists->item(i)->text().toStdString());
        return entries;
    }
};

TEST_F(ListsDialog, ShowsTheChosenListAndTheFileShown)
{
    EXPECT_TRUE(lists().isVisible());
    EXPECT_FALSE(lists().isModal());
    // Ten choices: index 0 is the window's current list, and indices 1 to 9 are the numbered
    // lists.
    EXPECT_EQ(lists().CB_Lists->count(), 10);
    EXPECT_EQ(lists().CB_Lists->itemText(0), "current filelist");
    EXPECT_EQ(lists().CB_Lists->itemText(9), "List 9");
    EXPECT_EQ(shown().size(), form->FileList().size());
    // The copy button is off while the current list, index 0, is chosen.
    EXPECT_FALSE(lists().Btn_CopyList->isEnabled());

    lists().CB_Lists->setCurrentIndex(2);
    EXPECT_EQ(shown(), (std::vector<std::string>{src("a.txt"), src("b.txt"), src("c.txt")}));
    EXPECT_TRUE(lists().Btn_MoveList->isEnabled());
    // Row 1 is b.txt, the file shown.
    EXPECT_EQ(lists().LB_Lists->currentRow(), 1); // the file shown
    lists().CB_Lists->setCurrentIndex(4);         // never used
    EXPECT_TRUE(shown().empty());
}

TEST_F(ListsDialog, ViewsTheSelectedEntryAndCloses)
{
    lists().CB_Lists->setCurrentIndex(2);
    // Row 2 is c.txt; View shows it and hides the dialog.
    lists().LB_Lists->setCurrentRow(2);
    lists().Btn_ViewClick();
    EXPECT_EQ(form->CurrentFile(), src("c.txt"));
    EXPECT_FALSE(lists().isVisible());
}

TEST_F(ListsDialog, CopiesTheListAskingForExistingTargets)
{
    // Only b.txt already exists at the target, so there is one question, answered No.
    writeFile(dst("b.txt"), "old");
    answer = QMessageBox::No;
    lists().CB_Lists->setCurrentIndex(2);
    lists().Btn_CopyListClick();
    EXPECT_EQ(copyCaption, "Copy");
    EXPECT_EQ(copyMessage, "copy files to");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromStdString("File [" + dst("b.txt") + "] already exists. Overwrite?"));
    EXPECT_EQ(readFile(dst("a.txt")), "content of a.txt");
    EXPECT_EQ(readFile(dst("b.txt")), "old");
    EXPECT_EQ(readFile(dst("c.txt")), "content of c.txt");
    EXPECT_EQ(form->Navigator().SessionList(2)->size(), 3u); // a copy keeps the list
}

TEST_F(ListsDialog, AMoveKeepsOnlyTheEntriesThatStayed)
{
    // Three outcomes in one move: a.txt moves, b.txt is declined at the question, and c.txt is
    // missing and fails.
    writeFile(dst("b.txt"), "old");
    answer = QMessageBox::No; // b.txt is skipped
    fs::remove(src("c.txt")); // c.txt fails
    lists().CB_Lists->setCurrentIndex(2);
    lists().Btn_MoveListClick();
    ASSERT_EQ(messages.size(), 2u);
    // The first box is the question for b.txt, the second the error for c.txt.
    EXPECT_EQ(messages[1], "Error: No such file or directory [2]");
    EXPECT_FALSE(fs::exists(src("a.txt")));
    EXPECT_EQ(readFile(dst("a.txt")), "content of a.txt");
    // Only the moved a.txt leaves list 2; the declined entry and the failed one stay, in order.
    EXPECT_EQ(*form->Navigator().SessionList(2), (std::vector<std::string>{src("b.txt"), src("c.txt")}));
    EXPECT_EQ(shown().size(), 2u);
}

// Two files of one name on a list: the second is skipped with the reason,
// never asked about or put over the first, and stays listed where it is.
class OneNameTwice : public ListsDialog, public ::testing::WithParamInterface<bool> {};

TEST_P(OneNameTwice, TheSecondIsSkippedWithTheReason)
{
    const bool move = GetParam();
    // Puts two files named x.cxt, from subfolders a and b, on list 1; Yes is answered, yet the
    // only box is the skip notice, with no overwrite question.
    for (const char* sub : {"a", "b"}) {
        fs::create_directories(src(sub));
        writeFile(src(std::string(sub) + "/x.cxt"), std::string("bytes of ") + sub);
        // Added straight through the navigator, without showing either file.
        form->Navigator().AddToList(1, src(std::string(sub) + "/x.cxt"));
    }
    answer = QMessageBox::Yes;
    lists().CB_Lists->setCurrentIndex(1);
    if (move)
        lists().Btn_MoveListClick();
    else
        lists().Btn_CopyListClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromStdString("Skipped " + src("b/x.cxt") + ": x.cxt was already written from " +
                                                  src("a/x.cxt")));
    // dst holds the first file's bytes; the second neither replaced them nor was moved away.
    EXPECT_EQ(readFile(dst("x.cxt")), "bytes of a");
    EXPECT_EQ(readFile(src("b/x.cxt")), "bytes of b");
    EXPECT_EQ(fs::exists(src("a/x.cxt")), !move);
    EXPECT_EQ(listFolder(dir / "dst"), std::vector<std::string>{"x.cxt"});
    // A move takes only the first file off the list; a copy keeps both.
    EXPECT_EQ(*form->Navigator().SessionList(1), move ? std::vector<std::string>{src("b/x.cxt")}
                                                      : (std::vector<std::string>{src("a/x.cxt"), src("b/x.cxt")}));
}

INSTANTIATE_TEST_SUITE_P(Lists, OneNameTwice, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Move" : "Copy"; });

TEST_F(ListsDialog, TheTargetMustBeAFolder)
{
    // dst/none does not exist; for a whole list the target must be an existing folder.
    target = QString::fromStdString(dst("none"));
    lists().CB_Lists->setCurrentIndex(2);
    lists().Btn_CopyListClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Please select a directory!");
    EXPECT_EQ(listFolder(dir / "dst"), std::vector<std::string>{});
}

TEST_F(ListsDialog, ClearEmptiesTheList)
{
    lists().CB_Lists->setCurrentIndex(2);
    lists().Btn_EmptyListClick();
    EXPECT_TRUE(shown().empty());
    ASSERT_NE(form->Navigator().SessionList(2), nullptr);
    // Clearing leaves list 2 existing but empty, not null.
    EXPECT_TRUE(form->Navigator().SessionList(2)->empty());
}

} // namespace
} // namespace morvel::test

// Fails the removal of the name gRefusedUnlink ends with, once.
extern "C" int unlinkat(int dir, const char* name, int flags)
{
    using TUnlinkAt = int (*)(int, const char*, int);
    // Looks up the next unlinkat after this one with RTLD_NEXT, once, and keeps it for every later
    // call.
    static const auto real = reinterpret_cast<TUnlinkAt>(::dlsym(RTLD_NEXT, "unlinkat"));
    std::string& refused = morvel::test::gRefusedUnlink;
    // Only a name ending with the armed, non-empty string is refused.
    if (!refused.empty() && std::string_view(name).ends_with(refused)) {
        // Cleared before returning, so exactly one removal fails and the test can check that it
        // was tried.
        refused.clear();
        // Fails the way unlinkat reports errors: -1, with errno set to EIO, an I/O error.
        errno = EIO;
        return -1;
    }
    // Every other removal goes through unchanged.
    return real(dir, name, flags);
}

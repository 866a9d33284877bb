// The application's dialogs: the encrypt dialog's checks and the jobs it
// starts, its explorer and view styles, the password extension, what's new,
// the about box's credits and the copy dialog's history.
#include "tests/app/view_fixture.h"

#include "app/dialogs/copy_dialog.h"
#include "app/dialogs/credits_roll.h"
#include "app/dialogs/encrypt_dialog.h"
#include "app/dialogs/info_dialog.h"
#include "app/core/program_folder.h"
#include "app/dialogs/whats_new_dialog.h"
#include "components/widgets/dialogs/browse_folder.h"
#include "components/widgets/controls/edit_browse.h"
#include "components/widgets/file_explorer/file_explorer.h"

#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QLabel>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

using EncryptDialogChecks = ViewFixture;

// Calls Button1Click directly for each case and checks that it either raises exactly one message
// and stays Rejected, or raises no message and accepts.
TEST_F(EncryptDialogChecks, OkNeedsAnExistingFolderAndMatchingPasswords)
{
    TEncryptDialog& dialog = *form->EncryptDialog;
    struct Case {
        std::string folder;
        const char* password;
        const char* retyped;
        bool decrypting;
        const char* message; // "" when the dialog closes with OK
    };
    // The three "select a directory" rows are an empty path, a path that does not exist and a path
    // to a file. The decrypting rows show that a mismatched or empty retype is only checked when
    // encrypting.
    const Case cases[] = {
        {"", "p", "p", false, "Please select a directory!"},
        {dir / "none", "p", "p", false, "Please select a directory!"},
        {dir / "plain/a.txt", "p", "p", false, "Please select a directory!"},
        {dir / "out", "p", "q", false, "Retype Password!"},
        {dir / "out", "p", "q", true, ""}, // decrypting needs one password
        {dir / "out", "p", "p", false, ""},
        {dir / "out/", "p", "p", false, ""},
        {dir / "out", "", "", false, "Type a password: an empty one protects nothing."},
        {dir / "out", "", "p", false, "Type a password: an empty one protects nothing."},
        {dir / "out", "", "", true, ""}, // files stored so still decrypt
    };
    // The output folder must exist for the accepting cases. The path "none" is deliberately never
    // created.
    fs::create_directories(dir / "out");
    TMFileExplorer& explorer = *dialog.MFileExplorer1;
    // A file is selected first, because Button1Click also refuses to accept when nothing is
    // selected.
    explorer.SetDirectory(dir / "plain");
    for (int i = 0; i < explorer.Count(); ++i)
        explorer.SetItemSelected(i, explorer.Item(i).caption == "a.txt");
    for (const Case& c : cases) {
        messages.clear();
        // The result is reset before each case, so an Accepted left over from an earlier case
        // cannot hide a refusal.
        dialog.setResult(QDialog::Rejected);
        dialog.Decrypting = c.decrypting;
        dialog.Edt_Dir->setText(QString::fromStdString(c.folder));
        dialog.Edt_Pwd->setText(QString::fromLatin1(c.password));
        dialog.Edt_Pwd1->setText(QString::fromLatin1(c.retyped));
        dialog.Button1Click();
        if (*c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.folder;
            EXPECT_EQ(messages[0], c.message) << c.folder;
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.folder;
        } else {
            EXPECT_TRUE(messages.empty()) << c.folder;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.folder;
            // An accepted folder gets a trailing slash, so both dir/out and dir/out/ end up as
            // dir/out/.
            EXPECT_EQ(dialog.Edt_Dir->text(), QString::fromStdString(dir / "out/"));
        }
    }
    // The last case left the passwords empty. Switching back to encrypting means a password check
    // would complain now, so the expected selection message below shows that the selection is
    // checked first.
    dialog.Decrypting = false;

    // Return in the path box with nothing chosen.
    explorer.ClearSelection();
    messages.clear();
    dialog.setResult(QDialog::Rejected);
    dialog.Button1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Select the files or folders to encrypt.");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The bit count is the one in each checksum's name. A value of 0 marks a real hash, for which no
// note may be shown.
TEST_F(EncryptDialogChecks, AChecksumAsTheKeysHashIsNamedWithItsBitsWhenEncrypting)
{
    struct Case {
        const char* hash;
        const char* cipher;
        int bits; // 0: a real hash, no note
    };
    const Case cases[] = {
        {"CRC-10", "Blowfish", 10},
        {"XOR-16", "Blowfish", 16},
        {"CRC-24", "RC6", 24},
        {"XOR-32", "Blowfish", 32},
        {"CRC-32 CCITT", "Blowfish", 32},
        {"Message Digest 4", "Blowfish", 0},
        {"Secure Hash Algorithm 1", "RC6", 0},
    };
    TEncryptDialog& dialog = *form->EncryptDialog;
    // The dialog runs once in each mode. Inside the lambda, every case is applied to the open
    // dialog in turn before it is rejected.
    for (bool encrypt : {true, false}) {
        dialogAnswer = [&](QDialog&) {
            for (const Case& c : cases) {
                dialog.CB_CipherAlgo->setCurrentText(QString::fromLatin1(c.cipher));
                dialog.CB_HashAlgo->setCurrentText(QString::fromLatin1(c.hash));
                // Decrypting keeps offering checksums: stored files need them.
                EXPECT_NE(dialog.CB_HashAlgo->findText(QString::fromLatin1(c.hash)), -1) << c.hash;
                // The note is shown only when encrypting with a checksum.
                const bool noted = encrypt && c.bits != 0;
                // isVisibleTo is used so the label's own visibility is tested whether or not the
                // dialog window itself is on screen.
                EXPECT_EQ(dialog.Lbl_KeyBits->isVisibleTo(&dialog), noted) << c.hash << " " << encrypt;
                if (noted) {
                    EXPECT_EQ(dialog.Lbl_KeyBits->text(),
                              QStringLiteral("%1 is a checksum, not a hash: the key gets only %2 bits.")
                                  .arg(QString::fromLatin1(c.hash))
                                  .arg(c.bits));
                }
            }
            return static_cast<int>(QDialog::Rejected);
        };
        // A rejected dialog gives an empty optional, which counts as false here.
        EXPECT_FALSE(dialog.Execute(encrypt, "Blowfish", "Message Digest 4"));
    }
}

// A fixture whose modal answer fills in the encrypt dialog and presses OK, so a test only needs to
// say what to select and what to change first.
class EncryptDialogJobs : public ViewFixture {
protected:
    // Items are matched by exact caption, so a name containing a semicolon is matched as a whole.
    std::vector<std::string> select; // captions to select
    // An optional hook that runs on the open dialog before the selection is made, used for example
    // to change folder or view style.
    std::function<void(TEncryptDialog&)> before;
    std::string shownFolder; // where the explorer stood when the dialog opened
    // The value -1 means the dialog has not been opened yet.
    int viewStyleOnOpen = -1;

    void SetUp() override
    {
        ViewFixture::SetUp();
        fs::create_directories(dir / "out");
        // Returns the dialog's result after Button1Click, so a job starts only if the dialog's own
        // checks accept the input. Any other dialog that opens is rejected.
        dialogAnswer = [this](QDialog& dialog) {
            auto* encrypt = qobject_cast<TEncryptDialog*>(&dialog);
            if (!encrypt)
                return static_cast<int>(QDialog::Rejected);
            TMFileExplorer& explorer = *encrypt->MFileExplorer1;
            // These are recorded before the hook runs, so they show the state the dialog reopened
            // in.
            shownFolder = explorer.Directory();
            viewStyleOnOpen = explorer.ViewStyle();
            if (before)
                before(*encrypt);
            for (int row = 0; row < explorer.Count(); ++row) {
                const std::string caption = explorer.Item(row).caption.toStdString();
                explorer.SetItemSelected(row, std::find(select.begin(), select.end(), caption) != select.end());
            }
            encrypt->Edt_Dir->setText(QString::fromStdString(dir / "out"));
            encrypt->Edt_Pwd->setText(QString::fromLatin1(kPassword));
            encrypt->Edt_Pwd1->setText(QString::fromLatin1(kPassword));
            encrypt->CB_CipherAlgo->setCurrentText(QString::fromLatin1(kCipherName));
            encrypt->CB_HashAlgo->setCurrentText(QString::fromLatin1(kHashName));
            encrypt->setResult(QDialog::Rejected);
            encrypt->Button1Click();
            return encrypt->result();
        };
    }
};

// The expected listing shows .txt renamed to .cxt and the folder coded recursively. The name with
// a semicolon comes through as one item, not split in two.
TEST_F(EncryptDialogJobs, EveryItemOfTheSelectionIsCodedNamesWithSemicolonsToo)
{
    fs::create_directories(dir / "plain/tree/sub");
    writeFile(dir / "plain/tree/sub/t.txt", kText);
    writeFile(dir / "plain/x;y.txt", kText);
    before = [this](TEncryptDialog& dialog) { dialog.MFileExplorer1->SetDirectory(dir / "plain"); };
    select = {"x;y.txt", "a.txt", "tree"};
    form->Encrypt1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"a.cxt", "tree", "x;y.cxt"}));
    // The coded file must match the reference file byte for byte.
    EXPECT_EQ(readFile(dir / "out/a.cxt"), readFile(enc("a.cxt")));
    EXPECT_EQ(listFolder(dir / "out/tree/sub"), std::vector<std::string>{"t.cxt"});
}

TEST_F(EncryptDialogJobs, TheDialogReopensWhereItWasWithItsViewStyle)
{
    // The first opening moves the explorer to the plain folder and switches to the report view.
    // The second opening, with no hook, records what it reopens with.
    before = [this](TEncryptDialog& dialog) {
        dialog.MFileExplorer1->SetDirectory(dir / "plain");
        dialog.pmDetailClick(vsReport);
    };
    form->Encrypt1Click();
    before = {};
    form->Encrypt1Click();
    EXPECT_EQ(shownFolder, dir / "plain/");
    EXPECT_EQ(viewStyleOnOpen, vsReport);
    TEncryptDialog& dialog = *form->EncryptDialog;
    EXPECT_TRUE(dialog.ViewItems->actions().at(vsReport)->isChecked());
    EXPECT_EQ(dialog.Edt_ExplorerDir->text(), QString::fromStdString(dir / "plain/"));
    // Going up moves from dir/plain/ to the parent dir/, and the path box follows. The drive
    // change then goes to the root, "/".
    dialog.sbUpClick();
    EXPECT_EQ(dialog.MFileExplorer1->Directory(), dir.path() + "/");
    EXPECT_EQ(dialog.Edt_ExplorerDir->text(), QString::fromStdString(dir.path() + "/"));
    dialog.DriveComboBox1Change();
    EXPECT_EQ(dialog.MFileExplorer1->Directory(), "/");
}

TEST_F(EncryptDialogJobs, TheOutputFolderButtonPicksAFolder)
{
    TEncryptDialog& dialog = *form->EncryptDialog;
    EXPECT_EQ(dialog.Edt_Dir->ButtonHint(), "Click to select directory");
    EXPECT_EQ(dialog.Edt_Dir->DialogText, "Select directory");
    // Runner stands in for the folder chooser, so no real dialog is shown.
    dialog.Edt_Dir->Runner = [this](QFileDialog& chooser) {
        chooser.setDirectory(QString::fromStdString(dir / "out"));
        chooser.selectFile(QString::fromStdString(dir / "out"));
        return static_cast<int>(QDialog::Accepted);
    };
    dialog.Edt_Dir->clear();
    dialog.Edt_Dir->DoClick();
    // The chosen folder is written without a trailing slash, unlike the form accepted by OK.
    EXPECT_EQ(dialog.Edt_Dir->text(), QString::fromStdString(dir / "out"));
}

using OtherDialogs = ViewFixture;

TEST_F(OtherDialogs, ThePasswordDialogStaysExtended)
{
    TPasswordDlg& prompt = *form->PasswordDlg;
    // The click extends the prompt. The AskForPW call that follows must not collapse it again.
    prompt.SpeedButton1Click();
    promptEntry = kPassword;
    form->AskForPW();
    EXPECT_FALSE(prompt.Panel1->isHidden());
    EXPECT_EQ(prompt.SpeedButton1->toolTip(), "reduce dialog");
}

// Cancel clicked in the prompt leaves the focus on it in the reused dialog;
// the next prompt must still take the typing, and say what it is for.
TEST_F(OtherDialogs, EveryPasswordPromptTakesTheTypingAndNamesItsFile)
{
    TPasswordDlg& prompt = *form->PasswordDlg;
    std::vector<QString> focused;
    std::vector<QString> typed;
    std::vector<QString> files;
    SetModalRunner([&](QDialog& dialog) {
        // The dialog is shown and events are processed so that focus is assigned as it would be in
        // a real prompt.
        dialog.show();
        QApplication::processEvents();
        focused.push_back(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString());
        typed.push_back(prompt.Password->text());
        files.push_back(prompt.FileLabel->isHidden() ? QString() : prompt.FileLabel->text());
        // Text and focus are left on Cancel so that the next prompt shows whether it resets both.
        prompt.Password->setText(QStringLiteral("half typed"));
        prompt.CancelBtn->setFocus(Qt::MouseFocusReason); // as a click on it gives
        dialog.hide();
        return static_cast<int>(QDialog::Rejected);
    });
    // Each prompt shows only the file name after "File: ". When no file is given, the label is
    // hidden and recorded as empty.
    EXPECT_FALSE(form->AskForPW({}, dir / "enc/a.cxt"));
    EXPECT_FALSE(form->AskForPW());
    EXPECT_FALSE(form->AskForPW(QStringLiteral("Retype Password"), dir / "plain/a.txt"));
    EXPECT_EQ(focused, (std::vector<QString>{"Password", "Password", "Password"}));
    EXPECT_EQ(typed, (std::vector<QString>{"", "", ""}));
    EXPECT_EQ(files, (std::vector<QString>{"File: a.cxt", "", "File: a.txt"}));
}

TEST_F(OtherDialogs, WhatsNewShowsTheNotesBesideTheProgram)
{
    // The build puts them there, as beside the program itself.
    TWhatsNew whatsNew;
    EXPECT_EQ(whatsNew.windowTitle(), "What's new?");
    EXPECT_TRUE(whatsNew.Memo1->toPlainText().startsWith(QStringLiteral("Morvel V 0.07a - what's new")))
        << whatsNew.Memo1->toPlainText().left(80).toStdString();
}

TEST_F(OtherDialogs, AMissingWhatsNewIsSaidInTheWindow)
{
    TWhatsNew whatsNew;
    // This folder has no whatsnew.txt, so the window must say that the file is missing and name
    // its full path.
    whatsNew.FormCreate(dir / "");
    const QString text = whatsNew.Memo1->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromStdString(dir / "whatsnew.txt"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("missing"))) << text.toStdString();
}

TEST_F(OtherDialogs, TheCopyDialogKeepsTypedTargets)
{
    TCopyDlg& copy = *form->CopyDlg;
    // Accepting the same typed folder twice leaves a single history entry.
    copy.CB_Directory->setCurrentText(QStringLiteral("/tmp"));
    copy.Btn_OKClick();
    EXPECT_EQ(copy.result(), QDialog::Accepted);
    copy.CB_Directory->setCurrentText(QStringLiteral("/tmp"));
    copy.Btn_OKClick();
    EXPECT_EQ(copy.CB_Directory->count(), 1);
    copy.MvBrowseFolder1->Runner = [this](QFileDialog& chooser) {
        chooser.setDirectory(QString::fromStdString(dir / "plain"));
        chooser.selectFile(QString::fromStdString(dir / "plain"));
        return static_cast<int>(QDialog::Accepted);
    };
    // The folder picked in the chooser becomes the current text of the combo.
    copy.Btn_SelDirClick();
    EXPECT_EQ(copy.CB_Directory->currentText(), QString::fromStdString(dir / "plain"));
}

TEST_F(OtherDialogs, EnterInTheTargetBoxActsAsOk)
{
    TCopyDlg& copy = *form->CopyDlg;
    copy.show();
    copy.CB_Directory->setCurrentText(QStringLiteral("/typed"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in the combo's line edit accepts the dialog, records the typed folder once and hides
    // the window.
    QApplication::sendEvent(copy.CB_Directory->lineEdit(), &press);
    EXPECT_EQ(copy.result(), QDialog::Accepted);
    EXPECT_EQ(copy.CB_Directory->count(), 1);
    EXPECT_FALSE(copy.isVisible());
}

TEST(CreditsRoll, TypesLineByLineThenScrollsAndStartsAgain)
{
    std::vector<QString> lines(TCreditsRoll::kLines, QStringLiteral("ab"));
    lines[1] = QString(); // an empty line takes one tick
    TCreditsRoll roll(lines, QFont(), Qt::gray, Qt::black);
    QImage canvas(290, 425, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    roll.Tick(canvas);
    EXPECT_EQ(roll.Line(), 0);
    EXPECT_EQ(roll.Chars(), 1);
    roll.Tick(canvas);
    EXPECT_EQ(roll.Line(), 1); // line 0 complete
    EXPECT_EQ(roll.Interval(), TCreditsRoll::kTypeMs);
    roll.Tick(canvas);
    EXPECT_EQ(roll.Line(), 2);
    // Something was drawn in the first line's place.
    bool drawn = false;
    // Any pixel in this area that differs from the gray background counts as drawn text.
    for (int x = 12; x < 40 && !drawn; ++x)
        for (int y = 84; y < 98 && !drawn; ++y)
            drawn = canvas.pixel(x, y) != QColor(Qt::gray).rgb();
    EXPECT_TRUE(drawn);

    // Typing runs to the end, and then the first kScrollTicks - 1 scroll ticks each use the scroll
    // interval.
    while (roll.Typing())
        roll.Tick(canvas);
    for (int tick = 0; tick < TCreditsRoll::kScrollTicks - 1; ++tick) {
        roll.Tick(canvas);
        EXPECT_EQ(roll.Interval(), TCreditsRoll::kScrollMs);
    }
    EXPECT_EQ(roll.Scrolls(), TCreditsRoll::kScrollTicks - 1);
    // The final scroll tick starts over: the scroll count goes to 0, the line goes to 0 and the
    // interval goes back to the typing interval.
    roll.Tick(canvas);
    EXPECT_EQ(roll.Scrolls(), 0);
    EXPECT_EQ(roll.Line(), 0);
    EXPECT_EQ(roll.Interval(), TCreditsRoll::kTypeMs);
}

TEST(CreditsRoll, AClickShowsEverythingAndPauses)
{
    TInfoDlg info;
    EXPECT_EQ(info.windowTitle(), "Info");
    EXPECT_EQ(info.size(), QSize(290, 425));
    EXPECT_EQ(info.Credits().Lines().size(), static_cast<std::size_t>(TCreditsRoll::kLines));
    // A single timer tick types one character. A click then completes all typing and waits for the
    // pause interval before the next tick starts scrolling.
    info.Timer1Timer();
    EXPECT_EQ(info.Credits().Chars(), 1);
    info.FormClick();
    EXPECT_FALSE(info.Credits().Typing());
    EXPECT_EQ(info.Timer1.interval(), TCreditsRoll::kPauseMs);
    info.Timer1Timer(); // the scrolling begins
    EXPECT_EQ(info.Timer1.interval(), TCreditsRoll::kScrollMs);
    std::vector<QUrl> opened;
    // OpenLink is replaced, so the clicks only collect URLs and no browser or mail program opens.
    info.OpenLink = [&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    info.LinkClick(info.Lbl_Mail);
    info.LinkClick(info.Lbl_Web);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].scheme(), "mailto");
    EXPECT_EQ(opened[1].scheme(), "https");
}

TEST_F(OtherDialogs, TheCopyDialogsFolderBrowserIsCentredOnTheScreen)
{
    TCopyDlg& copy = *form->CopyDlg;
    QRect placed;
    // The runner records where the chooser was placed just as it would have opened, then cancels
    // it.
    copy.MvBrowseFolder1->Runner = [&](QFileDialog& chooser) {
        placed = QRect(chooser.pos(), chooser.size());
        return static_cast<int>(QDialog::Rejected);
    };
    copy.Btn_SelDirClick();
    const QRect area = copy.screen()->availableGeometry();
    // A tolerance of one pixel allows for rounding when taking the integer centre of each
    // rectangle.
    EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(placed.center().y() - area.center().y()), 1);
}

} // namespace
} // namespace morvel::test

/*
 * Drives the main window through ViewFixture: its encrypt and decrypt commands, the password
 * prompt, the shared map's error box, the progress bar and the view toggles. No dialog runs for
 * real: dialogAnswer or SetModalRunner receives each dialog and plays the user, tests read
 * message-box texts from messages, and they set the reply in answer. EncryptCommand installs a
 * dialogAnswer that selects the named entries of dir/plain, fills the output folder, both
 * passwords and the algorithm boxes, and presses OK, pressing again after a retype request. Tests
 * change select, outDir, password or retyped before calling a command, or wrap dialogAnswer.
 * Results are judged from the output folder, file bytes, the window caption and the form's state.
 */
#include "tests/app/view_fixture.h"

#include "app/dialogs/encrypt_dialog.h"
#include "app/core/version.h"
#include "components/widgets/controls/edit_browse.h"
#include "components/widgets/file_explorer/file_explorer.h"
#include "components/widgets/controls/status_bar.h"
#include "components/widgets/share_map/share_map.h"
#include "crypto/cipher.h"
#include "crypto/hash.h"
#include "crypto/registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Display names of the classes registered under Base, in the order the registry lists them, so
// dialog defaults can be checked against registration order.
std::vector<std::string> registeredNames(TCryptClass base)
{
    std::vector<std::string> names;
    for (const TClassListing& entry : ListRegisteredClasses(base, nullptr, lmDisplayName))
        names.push_back(entry.Text);
    return names;
}

class EncryptCommand : public ViewFixture {
protected:
    // What the user does in the encrypt dialog.
    std::vector<std::string> select;
    QString outDir;
    // Both entries start equal, so the retype check passes unless a test changes one of them.
    QString password = QString::fromLatin1(kPassword);
    QString retyped = QString::fromLatin1(kPassword);
    // Recorded before the answer sets the boxes, so these hold what the dialog opened with.
    QString shownCipher;
    QString shownHash;
    QString title;
    // Counts presses of OK across both tries of one opening.
    int okClicks = 0;

    void SetUp() override
    {
        ViewFixture::SetUp();
        outDir = QString::fromStdString(dir / "out");
        // Each test starts with an existing, empty output folder.
        fs::create_directories(dir / "out");
        dialogAnswer = [this](QDialog& dialog) {
            auto* encrypt = qobject_cast<TEncryptDialog*>(&dialog);
            // Any other dialog is cancelled.
            if (!encrypt)
                return static_cast<int>(QDialog::Rejected);
            title = encrypt->windowTitle();
            shownCipher = encrypt->CB_CipherAlgo->currentText();
            shownHash = encrypt->CB_HashAlgo->currentText();
            TMFileExplorer& explorer = *encrypt->MFileExplorer1;
            // Entries whose caption is in select become selected and all others are cleared, so an
            // empty select leaves nothing chosen.
            explorer.SetDirectory(dir / "plain");
            for (int i = 0; i < explorer.Count(); ++i) {
                const std::string entry = explorer.Item(i).caption.toStdString();
                explorer.SetItemSelected(i, std::find(select.begin(), select.end(), entry) != select.end());
            }
            encrypt->Edt_Dir->setText(outDir);
            encrypt->Edt_Pwd->setText(password);
            encrypt->Edt_Pwd1->setText(retyped);
            // The job always runs with the fixture's algorithms, whatever the boxes opened on.
            encrypt->CB_CipherAlgo->setCurrentText(QString::fromLatin1(kCipherName));
            encrypt->CB_HashAlgo->setCurrentText(QString::fromLatin1(kHashName));
            // OK; after "Retype Password!" the user types the second entry
            // again and presses OK once more.
            encrypt->setResult(0);
            ++okClicks;
            encrypt->Button1Click();
            // With retyped set to "other", the first press is refused, the second field gets the
            // password, and okClicks ends at 2; a second refusal answers Rejected.
            if (encrypt->result() != QDialog::Accepted) {
                encrypt->Edt_Pwd1->setText(password);
                ++okClicks;
                encrypt->Button1Click();
            }
            return encrypt->result() == QDialog::Accepted ? static_cast<int>(QDialog::Accepted)
                                                          : static_cast<int>(QDialog::Rejected);
        };
    }

    // plain/letter.cxt alone in its folder: a text long enough to prove the
    // password that decrypts it.
    void encryptLetter()
    {
        fs::remove_all(dir / "plain");
        fs::create_directories(dir / "plain");
        std::string letter;
        // Each line is 25 characters, so the loop stops at exactly 80 lines, 2000 characters.
        while (letter.size() < 2000)
            letter += "A letter of plain words.\n";
        writeFile(dir / "letter.txt", letter);
        // Encrypted with the fixture's password and algorithms into a fresh plain folder, so
        // letter.cxt is alone there.
        encrypt(dir / "letter.txt", dir / "plain/letter.cxt");
    }
};

TEST_F(EncryptCommand, TheDialogListsTheAlgorithmsInRegistrationOrder)
{
    form->Encrypt1Click(); // nothing selected, nothing coded
    const auto ciphers = registeredNames(TCipher::StaticClass());
    const auto hashes = registeredNames(THash::StaticClass());
    ASSERT_GE(ciphers.size(), 2u);
    // The cipher box opens on the second registered cipher and the hash box on the first hash; the
    // size check makes index 1 exist.
    EXPECT_EQ(shownCipher.toStdString(), ciphers[1]);
    EXPECT_EQ(shownHash.toStdString(), hashes[0]);
    EXPECT_EQ(title, "Encrypt Files");
    // The box lists every registered cipher.
    EXPECT_EQ(form->EncryptDialog->CB_CipherAlgo->count(), static_cast<int>(ciphers.size()));
}

TEST_F(EncryptCommand, TheDialogOpensOnTheAlgorithmsInUseAndDecryptsWithThem)
{
    // As after viewing a file of other algorithms than the first start's.
    THashManager hashes;
    TCipherManager ciphers;
    ciphers.SetHashManager(&hashes);
    hashes.SetAlgorithm("Secure Hash Algorithm 1");
    ciphers.SetAlgorithm("Rijndael");
    ciphers.InitKey(kPassword);
    fs::remove_all(dir / "plain");
    fs::create_directories(dir / "plain");
    writeFile(dir / "source.txt", "Rijndael text\n");
    ciphers.EncodeFileTo(dir / "source.txt", dir / "plain/r.cxt");
    form->HashManager1().SetAlgorithm("Secure Hash Algorithm 1");
    form->CipherManager1().SetAlgorithm("Rijndael");

    // The user picks the file, the folder and the password and leaves the
    // algorithm boxes as they open.
    dialogAnswer = [this](QDialog& dialog) {
        // Leaves the algorithm boxes and the second password untouched and passes the dialog's own
        // result back.
        auto& decrypt = static_cast<TEncryptDialog&>(dialog);
        shownCipher = decrypt.CB_CipherAlgo->currentText();
        shownHash = decrypt.CB_HashAlgo->currentText();
        TMFileExplorer& explorer = *decrypt.MFileExplorer1;
        explorer.SetDirectory(dir / "plain");
        for (int i = 0; i < explorer.Count(); ++i)
            explorer.SetItemSelected(i, explorer.Item(i).caption == "r.cxt");
        decrypt.Edt_Dir->setText(outDir);
        decrypt.Edt_Pwd->setText(password);
        decrypt.Button1Click();
        return decrypt.result();
    };
    form->Decrypt1Click();
    EXPECT_EQ(shownCipher, "Rijndael");
    EXPECT_EQ(shownHash, "Secure Hash Algorithm 1");
    EXPECT_EQ(readFile(dir / "out/r.txt"), "Rijndael text\n");
    // The job leaves the cipher manager on the algorithm it used.
    EXPECT_EQ(form->CipherManager1().Algorithm(), "Rijndael");

    dialogAnswer = [this](QDialog& dialog) {
        auto& encrypt = static_cast<TEncryptDialog&>(dialog);
        shownCipher = encrypt.CB_CipherAlgo->currentText();
        shownHash = encrypt.CB_HashAlgo->currentText();
        return static_cast<int>(QDialog::Rejected);
    };
    // Only the cipher changes: the encrypt dialog shows Twofish while the hash stays SHA-1, so
    // each box follows its own manager; rejecting codes nothing.
    form->CipherManager1().SetAlgorithm("Twofish");
    form->Encrypt1Click();
    EXPECT_EQ(shownCipher, "Twofish");
    EXPECT_EQ(shownHash, "Secure Hash Algorithm 1");
}

TEST_F(EncryptCommand, EncryptsTheSelectionIntoTheOutputFolder)
{
    select = {"a.txt", "pic.jpg"};
    form->Encrypt1Click();
    EXPECT_TRUE(messages.empty());
    // .txt becomes .cxt and .jpg becomes .cpg.
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"a.cxt", "pic.cpg"}));
    // Equal to the fixture's reference encryption, which needs the same password, cipher and hash.
    EXPECT_EQ(readFile(dir / "out/a.cxt"), readFile(enc("a.cxt")));
    EXPECT_EQ(form->windowTitle(),
              QString::fromLatin1(kVersionCaption) + " - encryption: 2 written, 0 skipped, 0 failed");
    EXPECT_TRUE(form->HasPassword());
    EXPECT_FALSE(form->findChild<QProgressBar*>()->isVisible());
    // The work folder holds nothing once the job ends.
    EXPECT_TRUE(listFolder(work()).empty());
    EXPECT_EQ(form->EncryptDialog->Edt_Pwd->text(), ""); // the entry does not stay in the dialog
    EXPECT_EQ(form->EncryptDialog->Edt_Pwd1->text(), "");

    // The password and algorithms of the job serve the next view.
    form->ViewFile(dir / "out/a.cxt");
    // The password and algorithms of the job decode the output with no prompt, since prompts stays
    // 0.
    EXPECT_EQ(form->Memo1()->toPlainText(), QString::fromLatin1(kText));
    EXPECT_EQ(prompts, 0);
}

TEST_F(EncryptCommand, DifferentPasswordsAskToRetype)
{
    select = {"a.txt"};
    // The mismatch yields one "Retype Password!" message and a second press; after it, the job
    // still writes a.cxt.
    retyped = QStringLiteral("other");
    form->Encrypt1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Retype Password!");
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"a.cxt"});
}

TEST_F(EncryptCommand, AnExistingTargetIsReplacedOnlyWhenTheUserSaysSo)
{
    select = {"a.txt"};
    writeFile(dir / "out/a.cxt", "keep me");
    // No keeps the existing target after the "File [" question; Yes then replaces it with the
    // reference bytes.
    answer = QMessageBox::No;
    form->Encrypt1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("File [")) << messages[0].toStdString();
    EXPECT_EQ(readFile(dir / "out/a.cxt"), "keep me");

    answer = QMessageBox::Yes;
    form->Encrypt1Click();
    EXPECT_EQ(readFile(dir / "out/a.cxt"), readFile(enc("a.cxt")));
}

TEST_F(EncryptCommand, DecryptsWithOnePassword)
{
    fs::remove_all(dir / "plain");
    fs::create_directories(dir / "plain");
    // A copy of the reference encryption is the only file to decode.
    fs::copy_file(enc("a.cxt"), dir / "plain/a.cxt");
    select = {"a.cxt"};
    retyped = QString(); // decryption needs no second entry
    form->Decrypt1Click();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(title, "Decryption");
    EXPECT_EQ(readFile(dir / "out/a.txt"), kText);
    // The dialog's caption goes back to "Encryption" once the decryption is done.
    EXPECT_EQ(form->EncryptDialog->windowTitle(), "Encryption");
    EXPECT_EQ(form->windowTitle(),
              QString::fromLatin1(kVersionCaption) + " - decryption: 1 written, 0 skipped, 0 failed");
}

// A password no file of the job proves writes nothing, even where the
// user agreed to every replacement; the dialog comes again, and the
// password in use stays.
TEST_F(EncryptCommand, AWrongPasswordWritesNothingAndTheDialogComesAgain)
{
    encryptLetter();
    writeFile(dir / "out/letter.txt", "the original");
    select = {"letter.cxt"};
    retyped = QString();
    password = QStringLiteral("typo");
    // YesToAll agrees to every replacement, so only the failed password check can keep the old
    // letter.txt.
    answer = QMessageBox::YesToAll;
    int dialogs = 0;
    const std::function<int(QDialog&)> typing = dialogAnswer;
    // The first opening types as the user; any later opening is cancelled, ending the retries, and
    // a count of 2 shows the dialog came back exactly once.
    dialogAnswer = [&](QDialog& dialog) {
        return ++dialogs == 1 ? typing(dialog) : static_cast<int>(QDialog::Rejected);
    };
    form->Decrypt1Click();
    EXPECT_EQ(dialogs, 2);
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "letter.cxt does not decrypt to a text: wrong password or algorithm?"),
              messages.end());
    EXPECT_EQ(readFile(dir / "out/letter.txt"), "the original");
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"letter.txt"});
    // No password is set on the window from the failed job.
    EXPECT_FALSE(form->HasPassword());
}

// "Try again" brings the dialog back as the user left it, the check over:
// the same selection, output folder and algorithms, only the password to
// type again.
TEST_F(EncryptCommand, AfterTryAgainTheDialogComesBackAsTheUserLeftIt)
{
    encryptLetter();
    // An unchosen neighbour, so the selection seen later proves only letter.cxt stayed selected.
    writeFile(dir / "plain/other.cxt", "another file, not chosen");
    select = {"letter.cxt"};
    retyped = QString();
    password = QStringLiteral("typo");
    // Retry is the reply to the failure message, which brings the dialog back.
    answer = QMessageBox::Retry;
    const std::function<int(QDialog&)> typing = dialogAnswer;
    std::vector<std::string> seen; // the second time: folder, selection, algorithms, password, window title
    int dialogs = 0;
    dialogAnswer = [&](QDialog& dialog) {
        if (++dialogs == 1)
            return typing(dialog);
        auto& again = static_cast<TEncryptDialog&>(dialog);
        // at() throws on an empty selection, so a lost selection fails the test instead of reading
        // past the end.
        seen = {again.Edt_Dir->text().toStdString(), again.MFileExplorer1->SelectedFilenames().at(0),
                (again.CB_CipherAlgo->currentText() + "|" + again.CB_HashAlgo->currentText()).toStdString(),
                again.Edt_Pwd->text().toStdString(), form->windowTitle().toStdString()};
        return static_cast<int>(QDialog::Rejected);
    };
    // Set after the first opening types kCipherName and kHashName, so the expected boxes prove the
    // dialog keeps what the user chose, not the managers' algorithms.
    form->HashManager1().SetAlgorithm("Secure Hash Algorithm 1");
    form->CipherManager1().SetAlgorithm("Rijndael");
    form->Decrypt1Click();
    EXPECT_EQ(dialogs, 2);
    // The folder comes back with a trailing slash, the selection as a full path, the password
    // empty, and the caption holds the zero counts with the failure in parentheses.
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  outDir.toStdString() + "/", dir / "plain/letter.cxt", std::string(kCipherName) + "|" + kHashName, "",
                  std::string(kVersionCaption) + " - decryption: 0 written, 0 skipped, 0 failed (letter.cxt does "
                                                 "not decrypt to a text: wrong password or algorithm?)"}));
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{});
}

TEST_F(EncryptCommand, CancelEndsWithNothingWrittenAndNoDoneCaption)
{
    // Rejecting at once gives the "cancelled" caption with all counts at zero.
    dialogAnswer = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    form->Encrypt1Click();
    EXPECT_EQ(form->windowTitle(),
              QString::fromLatin1(kVersionCaption) + " - encryption cancelled: 0 written, 0 skipped, 0 failed");
    EXPECT_TRUE(listFolder(dir / "out").empty());
}

TEST_F(EncryptCommand, ReturnWithNothingChosenKeepsTheDialogOpenAndSaysWhatIsMissing)
{
    select = {};
    form->Encrypt1Click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Select the files or folders to encrypt.");
    EXPECT_TRUE(listFolder(dir / "out").empty());
    // No caption says "done" after this refusal.
    EXPECT_FALSE(form->windowTitle().contains("done"));
}

// Cancel at a question asked after the first file would already have
// written that file: every question comes before the first file.
TEST_F(EncryptCommand, CancelAtTheReplaceQuestionWritesNothing)
{
    select = {"a.txt", "pic.jpg"};
    writeFile(dir / "out/pic.cpg", "keep me");
    // Cancel at the pic.cpg question also keeps a.cxt from being written though it had no
    // conflict, which proves every question comes before the first file.
    answer = QMessageBox::Cancel;
    form->Encrypt1Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith("File [")) << messages[0].toStdString();
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"pic.cpg"});
    EXPECT_EQ(readFile(dir / "out/pic.cpg"), "keep me");
    EXPECT_EQ(form->windowTitle(),
              QString::fromLatin1(kVersionCaption) + " - encryption cancelled: 0 written, 0 skipped, 0 failed");
}

TEST_F(EncryptCommand, AnOutputFolderInsideTheSelectedFolderIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* outDir; // below the test's folder
        bool refused;
        const char* why;
    };
    const Case cases[] = {
        {"plain", true, "the folder's parent mirrors it onto itself"},
        {"plain/tree", true, "the folder itself"},
        {"plain/tree/sub", true, "a folder below it"},
        {"out", false, "a folder beside it"},
    };
    // The selected tree holds one file below a subfolder, which a mirrored output would reach
    // again.
    fs::create_directories(dir / "plain/tree/sub");
    writeFile(dir / "plain/tree/sub/t.txt", kText);
    select = {"tree"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared per case, so each refusal is judged on its own messages.
        messages.clear();
        outDir = QString::fromStdString(dir / c.outDir);
        form->Encrypt1Click();
        // The source tree stays unchanged in every case.
        EXPECT_EQ(listFolder(dir / "plain/tree/sub"), std::vector<std::string>{"t.txt"});
        if (c.refused) {
            ASSERT_FALSE(messages.empty());
            EXPECT_TRUE(messages[0].startsWith("The output folder ")) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QString::fromStdString(dir / "plain/tree"))) << messages[0].toStdString();
            // Nothing reaches the output folder; "out" is the last case, so this holds until then.
            EXPECT_TRUE(listFolder(dir / "out").empty());
        } else {
            EXPECT_TRUE(messages.empty());
            // An accepted job mirrors the selected folder's structure below the output folder.
            EXPECT_EQ(listFolder(dir / "out/tree/sub"), std::vector<std::string>{"t.cxt"});
        }
    }
}

using PasswordPrompt = ViewFixture;

TEST_F(PasswordPrompt, OkSetsThePasswordAndTheChosenAlgorithms)
{
    promptEntry = "typed";
    // Plays the prompt: it checks the title and the boxes the prompt opens on, types a non-ASCII
    // password and picks RC6.
    SetModalRunner([this](QDialog& dialog) {
        auto& prompt = static_cast<TPasswordDlg&>(dialog);
        ++prompts;
        EXPECT_EQ(prompt.windowTitle(), "Enter Password");
        EXPECT_EQ(prompt.CB_CipherAlgo->currentText(), kCipherName);
        EXPECT_EQ(prompt.CB_HashAlgo->currentText(), kHashName);
        prompt.Password->setText(QStringLiteral("typ\u00e9d"));
        prompt.CB_CipherAlgo->setCurrentText("RC6");
        return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_TRUE(form->AskForPW());
    EXPECT_EQ(form->CipherManager1().Algorithm(), "RC6");
    EXPECT_TRUE(form->HasPassword());
    // Accepting switches the cipher manager to RC6, sets the password and clears the typed entry.
    EXPECT_EQ(form->PasswordDlg->Password->text(), ""); // the entry does not stay in the dialog
}

TEST_F(PasswordPrompt, CancelChangesNothing)
{
    // A password set beforehand and the fixture's cipher both survive a refused prompt.
    form->SetCurrentPassword("kept");
    EXPECT_FALSE(form->AskForPW(QStringLiteral("Retype Password")));
    EXPECT_TRUE(form->HasPassword());
    EXPECT_EQ(form->CipherManager1().Algorithm(), kCipherName);
}

TEST_F(PasswordPrompt, TheExtensionShowsTheAlgorithmBoxes)
{
    TPasswordDlg& prompt = *form->PasswordDlg;
    // Shown first, so isVisible reports Panel1's own state; each click switches the panel and the
    // button's tooltip.
    prompt.show();
    EXPECT_FALSE(prompt.Panel1->isVisible());
    prompt.SpeedButton1Click();
    EXPECT_TRUE(prompt.Panel1->isVisible());
    EXPECT_EQ(prompt.SpeedButton1->toolTip(), "reduce dialog");
    prompt.SpeedButton1Click();
    EXPECT_FALSE(prompt.Panel1->isVisible());
    EXPECT_EQ(prompt.SpeedButton1->toolTip(), "extend dialog");
    prompt.hide();
}

using MainWindow = ViewFixture;

TEST_F(MainWindow, StartsWithTheCaptionAndFivePanels)
{
    EXPECT_EQ(form->windowTitle(), QString::fromLatin1(kVersionCaption));
    // A new window shows its version caption and five status panels.
    EXPECT_EQ(form->MvStatusBar1()->PanelCount(), 5);
}

// The shared map hands the errors it meets inside an event to the window,
// which shows them in a box once that event is done.
TEST_F(MainWindow, AnErrorOfTheSharedMapIsShownAfterTheEvent)
{
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    // Polls every 10 ms until a message box is the active modal widget, records it and presses OK;
    // it is captured by reference so it can reschedule itself.
    std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    };
    // The signal is emitted straight away, and no box may be open when the emit returns.
    emit form->ShareMap1()->OnError(EShareMap("Unable to create Mutex!"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box inside the event";
    QTimer::singleShot(0, answer);
    QElapsedTimer clock;
    clock.start();
    // Runs the event loop for up to ten seconds until the box has been answered.
    while (text.isEmpty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(text, "Unable to create Mutex!");
    EXPECT_EQ(title, QCoreApplication::applicationName());
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(parent, form);
}

TEST_F(MainWindow, TheProgressBarNeverResizesTheWindow)
{
    // The window may refuse a size below its minimum, so before records the size it actually got.
    form->resize(10, 10); // as narrow as the window may be
    QCoreApplication::processEvents();
    const QSize before = form->size();
    auto* progress = form->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);

    // A job shows the bar while it runs: the window keeps its size throughout.
    std::vector<QSize> sizes;
    // Sets the key, writes a 1 MiB source and starts a zero-interval timer that samples the window
    // size whenever the job lets events run; if it never does, sizes stays empty and the loop
    // checks nothing.
    form->CipherManager1().InitKey(kPassword);
    writeFile(dir / "big.txt", std::string(1 << 20, 'x'));
    fs::create_directories(dir / "out");
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { sizes.push_back(form->size()); });
    probe.start(0);
    form->DoEnDecode(dir / "big.txt", dir / "out/", true);
    probe.stop();
    EXPECT_TRUE(fs::exists(dir / "out/big.cxt"));
    for (const QSize& size : sizes)
        EXPECT_EQ(size, before);

    // Showing and hiding the bar by hand must not change the window's size either.
    progress->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), before);
    EXPECT_TRUE(form->MvStatusBar1()->rect().contains(progress->geometry())) << "the bar shows on the status bar";
    progress->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->size(), before);
}

TEST_F(MainWindow, HideStatusHidesFirstAndShowsNext)
{
    QAction* hide = nullptr;
    for (QAction* action : form->actions())
        if (action->text() == "&Hide Status")
            hide = action;
    ASSERT_NE(hide, nullptr);
    // Each click toggles the status bar: the first hides it, the next shows it again.
    hide->trigger();
    EXPECT_FALSE(form->MvStatusBar1()->isVisible());
    hide->trigger();
    EXPECT_TRUE(form->MvStatusBar1()->isVisible());
}

TEST_F(MainWindow, FullScreenAndBackRestoresTheWindow)
{
    // Views a picture first; full screen hides the menu bar and status bar, and leaving it
    // restores the exact geometry.
    form->ViewFile(plain("pic.jpg"));
    const QRect before = form->geometry();
    QAction* full = nullptr;
    for (QAction* action : form->actions())
        if (action->text() == "&Fullscreen")
            full = action;
    ASSERT_NE(full, nullptr);
    full->trigger();
    EXPECT_TRUE(form->FullScreenOn());
    EXPECT_FALSE(form->menuBar()->isVisible());
    EXPECT_FALSE(form->MvStatusBar1()->isVisible());
    full->trigger();
    EXPECT_FALSE(form->FullScreenOn());
    EXPECT_TRUE(form->menuBar()->isVisible());
    EXPECT_TRUE(form->MvStatusBar1()->isVisible());
    EXPECT_EQ(form->geometry(), before);
}

} // namespace
} // namespace morvel::test

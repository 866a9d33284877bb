// Each dialog hands back a value on OK and nothing on Cancel; what the user
// typed as a password does not stay in its box.
#include "tests/app/view_fixture.h"

#include "app/dialogs/copy_dialog.h"
#include "app/dialogs/encrypt_dialog.h"
#include "app/dialogs/options_dialog.h"
#include "components/widgets/controls/edit_browse.h"
#include "components/widgets/file_explorer/file_explorer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

using DialogValues = ViewFixture;

// Passes options in and checks that they come back out. The lambda reads every widget while the
// dialog is open, then edits two of them, so one run shows both what the dialog starts from and
// what it hands back.
TEST_F(DialogValues, OptionsComeBackAsChosen)
{
    TForm_Options& dialog = *form->Form_Options;
    // The given values are chosen to differ from one another (7, 3 and 4, one flag false), so a
    // spin box or check box wired to the wrong field fails the comparison.
    const TViewOptions given{.AutoSize = true,
                             .ZoomOutToFit = true,
                             .ShowImageNextName = false,
                             .SlideShowWait = 7,
                             .AutoScrollTicks = 3,
                             .AutoScrollRows = 4,
                             .RetainPW = 3,
                             .ResampleFilterIndex = 2};
    TViewOptions shown;
    dialogAnswer = ([&](QDialog&) {
        // This is positional initialisation. The widgets must be listed in TViewOptions'
        // declaration order, or the comparison with given matches the wrong fields against each
        // other.
        shown = {dialog.CB_AutoSize->isChecked(),      dialog.CB_StayInFront->isChecked(),
                 dialog.CB_ZoomIn->isChecked(),        dialog.CB_ZoomOut->isChecked(),
                 dialog.CB_ShowName->isChecked(),      dialog.CB_ShowNextName->isChecked(),
                 dialog.CB_Clear2RowText->isChecked(), dialog.SE_SlideInterval->value(),
                 dialog.SE_AutoScroll->value(),        dialog.SE_AutoScrollRows->value()};
        // Not in the dialog: they come back as they were given.
        shown.RetainPW = given.RetainPW;
        shown.ResampleFilterIndex = given.ResampleFilterIndex;
        // These edits come after the read-out above, so they change only chosen. Expected is then
        // given with StayInFront true and AutoScrollRows 9.
        dialog.CB_StayInFront->setChecked(true);
        dialog.SE_AutoScrollRows->setValue(9);
        return static_cast<int>(QDialog::Accepted);
    });
    const std::optional<TViewOptions> chosen = dialog.Execute(given);
    EXPECT_EQ(shown, given) << "the dialog opens on the options in use";
    TViewOptions expected = given;
    expected.StayInFront = true;
    expected.AutoScrollRows = 9;
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, expected);

    // Rejecting must give an empty optional, not the given or edited options.
    dialogAnswer = ([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_FALSE(dialog.Execute(given).has_value());
}

TEST_F(DialogValues, ThePasswordPromptHandsBackPasswordAndAlgorithms)
{
    // The same dialog object is reused for each Execute call, so leftover text from one prompt
    // would show up in the next one.
    TPasswordDlg& dialog = *form->PasswordDlg;
    QString caption;
    SetModalRunner([&](QDialog&) {
        caption = dialog.windowTitle();
        EXPECT_TRUE(dialog.Password->text().isEmpty());
        EXPECT_EQ(dialog.CB_CipherAlgo->currentText(), "Rijndael") << "opens on the algorithms named";
        // The text is set from UTF-8 bytes but is expected back as different single-byte values.
        // This shows that Execute converts to a code page rather than passing the UTF-8 bytes
        // through.
        dialog.Password->setText(QString::fromUtf8("gr\xC3\xBC\xC3\x9F"));
        dialog.CB_HashAlgo->setCurrentText(QString::fromLatin1(kHashName));
        return static_cast<int>(QDialog::Accepted);
    });
    // An empty title argument gives the default caption "Enter Password". The cipher and hash
    // names passed here are the ones the combo boxes open on.
    const std::optional<TSessionKeys> entry = dialog.Execute({}, "Rijndael", kHashName);
    EXPECT_EQ(caption, "Enter Password");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Password.view(), "gr\xFC\xDF") << "the designed code page";
    EXPECT_EQ(entry->HashName, kHashName);
    EXPECT_EQ(entry->CipherName, "Rijndael");
    // The box is emptied even after OK, once the password has been copied into the result.
    EXPECT_TRUE(dialog.Password->text().isEmpty());

    SetModalRunner([&](QDialog&) {
        caption = dialog.windowTitle();
        dialog.Password->setText("typed");
        return static_cast<int>(QDialog::Rejected);
    });
    // Here a caption is given, and it replaces the default. Cancel must also clear the text typed
    // into the box.
    EXPECT_FALSE(dialog.Execute(QStringLiteral("Retype Password"), "Rijndael", kHashName).has_value());
    EXPECT_EQ(caption, "Retype Password");
    EXPECT_TRUE(dialog.Password->text().isEmpty());
}

TEST_F(DialogValues, TheEncryptDialogHandsBackTheWholeRequest)
{
    TEncryptDialog& dialog = *form->EncryptDialog;
    fs::create_directories(dir / "out");
    // The same request is checked in both modes. The lambda reads Decrypting while the dialog is
    // open, which shows that Execute sets it before the dialog is shown.
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        bool decrypting = !encrypt;
        dialogAnswer = ([&](QDialog&) {
            decrypting = dialog.Decrypting;
            TMFileExplorer& explorer = *dialog.MFileExplorer1;
            explorer.SetDirectory(dir / "plain");
            // Only the row captioned a.txt is selected. Every other row is explicitly deselected,
            // so a selection left from the previous loop pass cannot carry over.
            for (int row = 0; row < explorer.Count(); ++row)
                explorer.SetItemSelected(row, explorer.Item(row).caption == "a.txt");
            // The trailing slash is kept, and OutDir is compared against the same string further
            // down.
            dialog.Edt_Dir->setText(QString::fromStdString(dir / "out/"));
            dialog.Edt_Pwd->setText("pw");
            dialog.Edt_Pwd1->setText("pw");
            dialog.CB_CipherAlgo->setCurrentText(QString::fromLatin1(kCipherName));
            dialog.CB_HashAlgo->setCurrentText(QString::fromLatin1(kHashName));
            return static_cast<int>(QDialog::Accepted);
        });
        const std::optional<TEncryptRequest> request = dialog.Execute(encrypt, "Rijndael", kHashName);
        EXPECT_EQ(decrypting, !encrypt);
        ASSERT_TRUE(request.has_value());
        // Selection holds full paths, as built by the plain helper, not explorer captions.
        EXPECT_EQ(request->Selection, std::vector<std::string>{plain("a.txt")});
        EXPECT_EQ(request->OutDir, dir / "out/");
        EXPECT_EQ(request->Keys.CipherName, kCipherName);
        EXPECT_EQ(request->Keys.HashName, kHashName);
        EXPECT_EQ(request->Keys.Password.view(), "pw");
        // Both password boxes are emptied after OK, just as the single box in the password prompt
        // is.
        EXPECT_TRUE(dialog.Edt_Pwd->text().isEmpty());
        EXPECT_TRUE(dialog.Edt_Pwd1->text().isEmpty());
    }
    dialogAnswer = ([&](QDialog&) {
        dialog.Edt_Pwd->setText("pw");
        return static_cast<int>(QDialog::Rejected);
    });
    // Cancel gives no request and still clears the password typed before it.
    EXPECT_FALSE(dialog.Execute(true, kCipherName, kHashName).has_value());
    EXPECT_TRUE(dialog.Edt_Pwd->text().isEmpty());
}

TEST_F(DialogValues, TheCopyDialogHandsBackTheFolderAsBytes)
{
    TCopyDlg& dialog = *form->CopyDlg;
    QString message;
    QString title;
    dialogAnswer = ([&](QDialog&) {
        message = dialog.Lbl_Message->text();
        title = dialog.windowTitle();
        // setEditText places a folder that is not in the history into the editable combo.
        dialog.CB_Directory->setEditText(QString::fromStdString(dir / "target"));
        return static_cast<int>(QDialog::Accepted);
    });
    // The second argument selects move or copy. With true, both the message and the title read as
    // a move.
    const std::optional<TCopyChoice> choice = dialog.Execute(plain("a.txt"), true);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->Folder, dir / "target");
    EXPECT_EQ(message, QString::fromStdString("move [" + plain("a.txt") + "] to"));
    EXPECT_EQ(title, "Move");

    dialogAnswer = ([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_FALSE(dialog.Execute(plain("a.txt"), false).has_value());
    // The title changes back to "Copy" even though the dialog was rejected, so Execute sets it
    // before the dialog opens.
    EXPECT_EQ(dialog.windowTitle(), "Copy");
}

} // namespace
} // namespace morvel::test

// The commands that code files and ask for the password.

#include "app/window/main_window.h"
#include "app/dialogs/password_dialog.h"
#include "components/widgets/dialogs/open_dialog.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QAction>

namespace morvel {

// Builds the job runner from the session, this window, the progress display, the menu items
// switched off while busy, a getter for EncryptDialog and a password hook for the file being
// coded.
void TForm1::createJobRunner()
{
    jobs_ = new TJobControl(
        core_.Session(), *this, *progress_, menus_.BusyOffItems(), [this] { return EncryptDialog; },
        [this](const std::string& file) -> std::optional<SecureBuffer> {
            // The hook asks once more under the caption "Retype Password"; a cancelled dialog
            // gives nullopt to the job.
            std::optional<TSessionKeys> entry = PasswordDlg->Execute(
                QStringLiteral("Retype Password"), CipherManager1().Algorithm(), HashManager1().Algorithm(), file);
            if (!entry)
                return std::nullopt;
            // Unlike AskForPW, nothing is set on the session or published here: only the typed
            // password goes back to the job.
            return std::move(entry->Password);
        });
}

bool TForm1::DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt)
{
    // True unless the coding reports itself cancelled.
    return !jobs_->Code(name, outDir, encrypt).Cancelled();
}

void TForm1::Encrypt1Click()
{
    jobs_->RunRequested(true);
}

void TForm1::Decrypt1Click()
{
    jobs_->RunRequested(false);
}

bool TForm1::AskForPW(const QString& caption, const std::string& file)
{
    const std::optional<TSessionKeys> entry =
        PasswordDlg->Execute(caption, CipherManager1().Algorithm(), HashManager1().Algorithm(), file);
    if (!entry)
        return false;
    // The keys are set on this session first, then handed to the core to publish.
    core_.Session().SetKeys(*entry);
    core_.PublishKeys(*entry);
    return true;
}

void TForm1::SetPassword1Click()
{
    AskForPW();
}

void TForm1::Open1Click()
{
    // The slideshow stops, and its item is unchecked, even when the dialog is then cancelled.
    slideshow_->Stop();
    menus_.slideshow1->setChecked(false);
    if (!openDialog1_->Execute(this))
        return;
    // The chosen name is viewed, and the file list is refilled around it.
    const std::string file = FromQtFileName(openDialog1_->FileName);
    ViewFile(file);
    FillFileList(file);
}

} // namespace morvel

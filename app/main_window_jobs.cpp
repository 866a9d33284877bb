// The commands that code files and ask for the password.

#include "app/encrypt_dialog.h"
#include "app/job_runner.h"
#include "app/main_window.h"
#include "app/password_dialog.h"
#include "app/qt_names.h"
#include "app/ui_hooks.h"
#include "app/version.h"
#include "components/ansi_codepage.h"
#include "components/edit_browse.h"
#include "components/file_explorer.h"
#include "components/file_utils.h"
#include "components/open_dialog.h"
#include "components/share_map.h"
#include "components/status_bar.h"
#include "crypto/cipher.h"
#include "crypto/hash.h"
#include "crypto/registry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>

namespace morvel {

namespace {

constexpr int kProgressSteps = 1000;

void fillAlgorithms(QComboBox& box, TCryptClass base)
{
    box.clear();
    for (const TClassListing& entry : ListRegisteredClasses(base, nullptr, lmDisplayName))
        box.addItem(QString::fromStdString(entry.Text));
}

// The boxes open on the algorithms in use, so that confirming them codes with
// what the session decrypts with; the design's rows only stand in when the
// names are not registered.
void offerAlgorithms(QComboBox& cipherBox, QComboBox& hashBox, const std::string& cipherName,
                     const std::string& hashName)
{
    fillAlgorithms(cipherBox, TCipher::StaticClass());
    fillAlgorithms(hashBox, THash::StaticClass());
    const int cipherRow = cipherBox.findText(QString::fromStdString(cipherName));
    const int hashRow = hashBox.findText(QString::fromStdString(hashName));
    if (cipherRow >= 0 && hashRow >= 0) {
        cipherBox.setCurrentIndex(cipherRow);
        hashBox.setCurrentIndex(hashRow);
    } else {
        cipherBox.setCurrentIndex(cipherBox.count() > 1 ? 1 : 0);
        hashBox.setCurrentIndex(0);
    }
}

// Runs on every path out of a job.
class TJobScope {
public:
    TJobScope(std::function<void()> leave) : leave_(std::move(leave)) {}
    TJobScope(const TJobScope&) = delete;
    TJobScope& operator=(const TJobScope&) = delete;
    ~TJobScope() { leave_(); }

private:
    std::function<void()> leave_;
};

} // namespace

void TForm1::setBusy(bool busy)
{
    busy_ = busy;
    for (QAction* action : {open1_, encrypt1_, decrypt1_, setPassword1_, setPassword2_, next1_, previous1_,
                            viewNextImage1_, viewPreviousImage1_})
        action->setEnabled(!busy);
}

TReplaceAnswer TForm1::askReplace(const std::string& target)
{
    const QMessageBox::StandardButton answer =
        AskQuestion(this, QStringLiteral("File [") + ToQtName(target) + QStringLiteral("] already exists. Overwrite?"),
                    QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll |
                        QMessageBox::Cancel,
                    QMessageBox::No); // a wrong password must not overwrite by a hasty Enter
    switch (answer) {
    case QMessageBox::Yes:
        return TReplaceAnswer::Replace;
    case QMessageBox::YesToAll:
        return TReplaceAnswer::ReplaceAll;
    case QMessageBox::No:
        return TReplaceAnswer::Skip;
    case QMessageBox::NoToAll:
        return TReplaceAnswer::SkipAll;
    default:
        return TReplaceAnswer::Cancel;
    }
}

void TForm1::createJobRunner()
{
    jobs_ = new TJobRunner(this);
    connect(jobs_, &TJobRunner::Progress, this, [this](int permille) { progress_->setValue(permille); });
    connect(jobs_, &TJobRunner::Caption, this,
            [this](const QByteArray& caption) { setWindowTitle(ToQtName(caption.toStdString())); });
    connect(jobs_, &TJobRunner::ReplaceQuestion, this,
            [this](const QByteArray& target) { jobs_->Answer(askReplace(target.toStdString())); });
}

bool TForm1::DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt)
{
    if (busy_)
        return false;
    setBusy(true);
    progress_->setRange(0, kProgressSteps);
    progress_->setValue(0);
    progress_->show();
    const TJobScope scope([this] {
        progress_->hide();
        setBusy(false);
    });
    const TJobKeys keys{HashManager1().Algorithm(), CipherManager1().Algorithm(), viewing_.Password()};
    return jobs_->Run(keys, name, outDir, encrypt);
}

void TForm1::runJobs(bool encrypt)
{
    if (busy_)
        return;
    TEncryptDialog& dialog = *EncryptDialog;
    dialog.Decrypting = !encrypt;
    if (!encrypt)
        dialog.setWindowTitle(QStringLiteral("Decryption"));
    const TJobScope titleBack([&dialog, encrypt] {
        if (!encrypt)
            dialog.setWindowTitle(QStringLiteral("Encryption"));
    });

    // The explorer leaves the process's current directory alone; the folder
    // it showed last stands in for it.
    const std::string shown = dialog.MFileExplorer1->Directory();
    const std::string current =
        IsDirectory(shown) ? RemovePathSeparator(shown) : FromQtName(QDir::currentPath());
    dialog.MFileExplorer1->SetDirectory(current.empty() ? "/" : current);
    dialog.DriveComboBox1->setCurrentIndex(0);
    dialog.Edt_Dir->setText(ToQtName(current.empty() ? "/" : current));
    offerAlgorithms(*dialog.CB_CipherAlgo, *dialog.CB_HashAlgo, CipherManager1().Algorithm(), HashManager1().Algorithm());

    const bool accepted = RunModal(dialog) == QDialog::Accepted;
    const std::string entry = accepted ? ToWindows1252(dialog.Edt_Pwd->text()) : std::string();
    // The password does not stay in the dialog for the next job to find
    // (and to lengthen when typed again).
    dialog.Edt_Pwd->clear();
    dialog.Edt_Pwd1->clear();
    if (accepted) {
        const std::vector<std::string> selection = dialog.MFileExplorer1->SelectedFilenames();
        HashManager1().SetAlgorithm(dialog.CB_HashAlgo->currentText().toStdString());
        CipherManager1().SetAlgorithm(dialog.CB_CipherAlgo->currentText().toStdString());
        SetCurrentPassword(entry);
        const std::string outDir = FromQtName(dialog.Edt_Dir->text());
        for (const std::string& piece : selection)
            if (!DoEnDecode(piece, outDir, encrypt))
                break; // Cancel ends the whole run
    }
    setWindowTitle(QString::fromLatin1(kVersionCaption) +
                   (encrypt ? QStringLiteral(" - encryption done ...") : QStringLiteral(" - decryption done ...")));
}

void TForm1::Encrypt1Click()
{
    runJobs(true);
}

void TForm1::Decrypt1Click()
{
    runJobs(false);
}

bool TForm1::AskForPW(const QString& caption)
{
    TPasswordDlg& dialog = *PasswordDlg;
    dialog.setWindowTitle(caption.isEmpty() ? QStringLiteral("Enter Password") : caption);
    dialog.Password->clear();
    offerAlgorithms(*dialog.CB_CipherAlgo, *dialog.CB_HashAlgo, CipherManager1().Algorithm(), HashManager1().Algorithm());

    const bool accepted = RunModal(dialog) == QDialog::Accepted;
    const std::string entry = accepted ? ToWindows1252(dialog.Password->text()) : std::string();
    dialog.Password->clear();
    if (!accepted)
        return false;
    SetCurrentPassword(entry);
    const std::string hashName = dialog.CB_HashAlgo->currentText().toStdString();
    const std::string cipherName = dialog.CB_CipherAlgo->currentText().toStdString();
    HashManager1().SetAlgorithm(hashName);
    CipherManager1().SetAlgorithm(cipherName);
    if (shareMap1_->IsOpen()) {
        shareMap1_->SetMapValue("PW", entry);
        shareMap1_->SetMapValue("mHA", hashName);
        shareMap1_->SetMapValue("mCA", cipherName);
        shareMap1_->PublishStrings();
    }
    return true;
}

void TForm1::SetPassword1Click()
{
    AskForPW();
}

void TForm1::Open1Click()
{
    timer1_.stop();
    timerAutoScroll_.stop();
    slideshow1_->setChecked(false);
    if (!openDialog1_->Execute(this))
        return;
    ViewFile(FromQtName(openDialog1_->FileName));
    FillFileList();
}

} // namespace morvel

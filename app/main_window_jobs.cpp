// The commands that code files and ask for the password.

#include "app/encrypt_dialog.h"
#include "app/job_runner.h"
#include "app/main_window.h"
#include "app/password_dialog.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/ui_hooks.h"
#include "app/version.h"
#include "components/widgets/dialogs/open_dialog.h"
#include "components/widgets/share_map/share_map.h"
#include "components/widgets/controls/status_bar.h"
#include "crypto/scope_exit.h"

#include <QProgressBar>

namespace morvel {

namespace {

// The Progress value is passed to the bar unchanged, so it has to lie between 0 and this maximum.
// For example, 250 fills a quarter of the bar.
constexpr int kProgressSteps = 1000;

} // namespace

void TForm1::setBusy(bool busy)
{
    // This flag makes DoEnDecode and runJobs refuse a second run while one is going.
    busy_ = busy;
    menus_.SetBusy(busy);
}

TReplaceAnswer TForm1::askReplace(const std::string& target)
{
    const QMessageBox::StandardButton answer = AskQuestion(
        this, QStringLiteral("File [") + ToQtFileName(target) + QStringLiteral("] already exists. Overwrite?"),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::Cancel,
        QMessageBox::No); // a wrong password must not overwrite by a hasty Enter
    // Yes and No act on this file only, while the two "to all" buttons carry the choice over to
    // the files that follow. Any other result, Cancel included, becomes TReplaceAnswer::Cancel.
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
    // The runner has the form as its Qt parent, so it is deleted together with the window.
    jobs_ = new TJobRunner(this);
    connect(jobs_, &TJobRunner::Progress, this, [this](int permille) { progress_->setValue(permille); });
    connect(jobs_, &TJobRunner::Caption, this,
            [this](const QByteArray& caption) { setWindowTitle(ToQtFileName(caption.toStdString())); });
    // The user's choice goes back into the runner through Answer, from inside the slot that
    // received the question.
    connect(jobs_, &TJobRunner::ReplaceQuestion, this,
            [this](const QByteArray& target) { jobs_->Answer(askReplace(target.toStdString())); });
}

bool TForm1::DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt)
{
    // Returns false without starting anything when a job is already running. runJobs reads that
    // false as Cancel and stops its loop.
    if (busy_)
        return false;
    setBusy(true);
    progress_->setRange(0, kProgressSteps);
    progress_->setValue(0);
    progress_->show();
    // This hides the bar and clears the busy state when the method is left, whether Run returns or
    // throws.
    const TScopeExit scope([this] {
        progress_->hide();
        setBusy(false);
    });
    // Run uses the keys that runJobs stored in the session just before this call.
    return jobs_->Run(core_.Session().Keys(), name, outDir, encrypt);
}

void TForm1::runJobs(bool encrypt)
{
    if (busy_)
        return;
    // If the dialog is dismissed there is no request, so no keys change and no file is coded. The
    // "done" caption below is still set in that case.
    if (std::optional<TEncryptRequest> request =
            EncryptDialog->Execute(encrypt, CipherManager1().Algorithm(), HashManager1().Algorithm())) {
        // The keys are stored once, before the loop, so every piece of the selection is coded with
        // the same keys.
        core_.Session().SetKeys(request->Keys);
        for (const std::string& piece : request->Selection)
            if (!DoEnDecode(piece, request->OutDir, encrypt))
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
    const std::optional<TSessionKeys> entry =
        PasswordDlg->Execute(caption, CipherManager1().Algorithm(), HashManager1().Algorithm());
    if (!entry)
        return false;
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
    timer1_.stop();
    timerAutoScroll_.stop();
    menus_.slideshow1->setChecked(false);
    if (!openDialog1_->Execute(this))
        return;
    ViewFile(FromQtFileName(openDialog1_->FileName));
    FillFileList();
}

} // namespace morvel

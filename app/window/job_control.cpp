/*
 * Runs coding jobs for the window one at a time through a TJobRunner. The runner's signals become
 * progress, the window title and questions asked over the window, and the busy-off actions are
 * disabled while a job runs. RunRequested drives the encrypt dialog: it sets the session keys,
 * calls Code, and returns to the dialog while the password is refused, restoring the previous keys
 * each time. Code on its own serves callers that have already set the keys.
 */
#include "app/window/job_control.h"

#include "app/dialogs/ui_hooks.h"
#include "app/core/version.h"
#include "app/core/viewing_session.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "crypto/scope_exit.h"

#include <QAction>
#include <QProgressBar>
#include <QWidget>

namespace morvel {

namespace {

constexpr int kProgressSteps = 1000;     // the runner counts thousandths
constexpr std::size_t kListedFiles = 20; // in the message at a job's end

} // namespace

TJobControl::TJobControl(TViewingSession& session, QWidget& window, QProgressBar& progress,
                         std::vector<QAction*> busyOff, TDialog dialog, TRetypePrompt retype)
    : QObject(&window), session_(session), window_(window), progress_(progress), busyOff_(std::move(busyOff)),
      dialog_(std::move(dialog)), retype_(std::move(retype)), runner_(new TJobRunner(this))
{
    // The runner's questions are answered through Answer and AnswerRetype with what the user
    // chose.
    connect(runner_, &TJobRunner::Progress, this, [this](int permille) { progress_.setValue(permille); });
    connect(runner_, &TJobRunner::Caption, this,
            [this](const QByteArray& caption) { window_.setWindowTitle(ToQtFileName(caption.toStdString())); });
    connect(runner_, &TJobRunner::ReplaceQuestion, this,
            [this](const QByteArray& target) { runner_->Answer(askReplace(target.toStdString())); });
    connect(runner_, &TJobRunner::UnprovenQuestion, this, [this](const QByteArray& reason, const QByteArray&) {
        runner_->Answer(askUnproven(reason.toStdString()));
    });
    connect(runner_, &TJobRunner::RetypeQuestion, this,
            [this](const QByteArray& file) { runner_->AnswerRetype(retyped(file.toStdString())); });
}

void TJobControl::showCaption(const std::string& text)
{
    window_.setWindowTitle(ToQtFileName(std::string(kVersionCaption) + " - " + text));
}

void TJobControl::setBusy(bool busy)
{
    busy_ = busy;
    for (QAction* action : busyOff_)
        action->setEnabled(!busy);
}

TReplaceAnswer TJobControl::askReplace(const std::string& target)
{
    const QMessageBox::StandardButton answer = AskQuestion(
        &window_, QStringLiteral("File [") + ToQtFileName(target) + QStringLiteral("] already exists. Overwrite?"),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::Cancel,
        QMessageBox::No); // a wrong password must not overwrite by a hasty Enter
    // Any other result, Cancel or a box closed without a choice, cancels the job.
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

TUnprovenAnswer TJobControl::askUnproven(const std::string& reason)
{
    // The check is over, whatever the answer.
    showCaption(reason);
    const QMessageBox::StandardButton answer = AskQuestion(
        &window_, ToQtFileName(reason), QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Cancel,
        QMessageBox::Retry,
        {{QMessageBox::Retry, QStringLiteral("&Try again")}, {QMessageBox::Ignore, QStringLiteral("&Decrypt anyway")}});
    // Retry, and any answer not matched above, tries again, as the box's default does.
    switch (answer) {
    case QMessageBox::Ignore:
        return TUnprovenAnswer::DecryptAnyway;
    case QMessageBox::Cancel:
        return TUnprovenAnswer::Cancel;
    default:
        return TUnprovenAnswer::TryAgain;
    }
}

bool TJobControl::retyped(const std::string& file)
{
    // With no retype prompt, or on Cancel, the retype counts as failed.
    const std::optional<SecureBuffer> typed = retype_ ? retype_(file) : std::nullopt;
    if (!typed)
        return false;
    // The typed bytes are compared with the session's password; a mismatch warns and counts as not
    // retyped.
    if (*typed == session_.Password())
        return true;
    ShowMessage(&window_, QStringLiteral("Retype Password!"));
    return false;
}

TJobReport TJobControl::Code(const std::vector<std::string>& names, const std::string& outDir, bool encrypt)
{
    // A second job while one runs is refused with a cancelled report and is not queued.
    if (busy_) {
        TJobReport refused;
        refused.Cancel();
        return refused;
    }
    setBusy(true);
    progress_.setRange(0, kProgressSteps);
    progress_.setValue(0);
    progress_.show();
    // Hides the bar and re-enables the commands however Run ends, also when it throws.
    const TScopeExit scope([this] {
        progress_.hide();
        setBusy(false);
    });
    // The job is keyed with the session's keys as they stand at this call, whether RunRequested or
    // another caller set them.
    return runner_->Run(session_.Keys(), names, outDir, encrypt);
}

void TJobControl::RunRequested(bool encrypt)
{
    if (busy_)
        return;
    // Stays cancelled when the dialog is dismissed at once, so the caption reports a cancel.
    TJobReport report;
    report.Cancel();
    // A password the job refutes is not kept: the dialog comes again.
    const TSessionKeys previous = session_.Keys();
    std::optional<TEncryptRequest> request =
        dialog_()->Execute(encrypt, session_.CipherManager1().Algorithm(), session_.HashManager1().Algorithm());
    while (request) {
        session_.SetKeys(request->Keys);
        // On a refused password the previous keys come back, the summary shows, and Resume reopens
        // the dialog as the user left it; when Resume gives nothing, the loop ends with a
        // cancelled report.
        report = Code(request->Selection, request->OutDir, encrypt);
        if (!report.PasswordRefused())
            break;
        session_.SetKeys(previous);
        showCaption(report.Summary(encrypt));
        report = {};
        report.Cancel();
        request = dialog_()->Resume();
    }
    // Proven keys are confirmed and unproven ones are dropped; in any other case the dialog's keys
    // stay set.
    if (report.PasswordProven())
        session_.ProvePassword();
    else if (report.PasswordUnproven())
        session_.SetKeys(previous);
    showCaption(report.Summary(encrypt));
    // A cancelled job shows only the caption and never the details message, which lists at most
    // kListedFiles files.
    if (report.Unexpected() && !report.Cancelled())
        ShowMessage(&window_, ToQtFileName(report.Details(encrypt, kListedFiles)));
}

} // namespace morvel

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

constexpr int kProgressSteps = 1000; // the runner counts thousandths

// As many failed outputs as a message box shows and the screen still holds.
constexpr std::size_t kFailuresListed = 10;

} // namespace

TJobControl::TJobControl(TViewingSession& session, QWidget& window, QProgressBar& progress,
                         std::vector<QAction*> busyOff, TDialog dialog)
    : QObject(&window), session_(session), window_(window), progress_(progress), busyOff_(std::move(busyOff)),
      dialog_(std::move(dialog)), runner_(new TJobRunner(this))
{
    connect(runner_, &TJobRunner::Progress, this, [this](int permille) { progress_.setValue(permille); });
    connect(runner_, &TJobRunner::Caption, this,
            [this](const QByteArray& caption) { window_.setWindowTitle(ToQtFileName(caption.toStdString())); });
    connect(runner_, &TJobRunner::ReplaceQuestion, this,
            [this](const QByteArray& target) { runner_->Answer(askReplace(target.toStdString())); });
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

void TJobControl::showFailures()
{
    const std::vector<TJobFailure>& failed = runner_->Failed();
    QStringList lines;
    for (std::size_t i = 0; i < failed.size() && i < kFailuresListed; ++i)
        lines << ToQtFileName(failed[i].Reason + " (" + failed[i].Target + ")");
    if (failed.size() > kFailuresListed)
        lines << QStringLiteral("... and %1 more.").arg(failed.size() - kFailuresListed);
    if (!lines.isEmpty())
        ShowMessage(&window_, lines.join(QLatin1Char('\n')));
}

bool TJobControl::Code(const std::string& name, const std::string& outDir, bool encrypt)
{
    if (busy_)
        return false;
    setBusy(true);
    progress_.setRange(0, kProgressSteps);
    progress_.setValue(0);
    progress_.show();
    const TScopeExit scope([this] {
        progress_.hide();
        setBusy(false);
    });
    const bool done = runner_->Run(session_.Keys(), name, outDir, encrypt);
    showFailures();
    return done;
}

void TJobControl::RunRequested(bool encrypt)
{
    if (busy_)
        return;
    if (std::optional<TEncryptRequest> request =
            dialog_()->Execute(encrypt, session_.CipherManager1().Algorithm(), session_.HashManager1().Algorithm())) {
        session_.SetKeys(request->Keys);
        for (const std::string& piece : request->Selection)
            if (!Code(piece, request->OutDir, encrypt))
                break; // Cancel ends the whole run
    }
    window_.setWindowTitle(QString::fromLatin1(kVersionCaption) + (encrypt ? QStringLiteral(" - encryption done ...")
                                                                           : QStringLiteral(" - decryption done ...")));
}

} // namespace morvel

#pragma once
// The window's side of coding files: one job at a time, the commands that
// would disturb it switched off meanwhile, its progress in the status bar's
// bar, its caption as the window's title, and the replace question asked
// over the window.

#include "app/dialogs/encrypt_dialog.h"
#include "app/jobs/job_runner.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QProgressBar;
class QWidget;

namespace morvel {

class TViewingSession;

class TJobControl : public QObject {
public:
    // The dialog that asks what to code and with which keys; made after the
    // window.
    using TDialog = std::function<TEncryptDialog*()>;

    // BusyOff: the commands that start a job or change the keys, off while a
    // job runs.
    TJobControl(TViewingSession& session, QWidget& window, QProgressBar& progress, std::vector<QAction*> busyOff,
                TDialog dialog);

    // A job runs: it holds the cipher, and the window stays until it ends.
    bool Busy() const { return busy_; }
    // One job over files and folder trees with the session's keys: what
    // became of each file (cancelled when another job runs). Errors that keep
    // the job from starting propagate.
    TJobReport Code(const std::vector<std::string>& names, const std::string& outDir, bool encrypt);
    TJobReport Code(const std::string& name, const std::string& outDir, bool encrypt)
    {
        return Code(std::vector<std::string>{name}, outDir, encrypt);
    }
    // The Encrypt or Decrypt command: the dialog, then one job over the
    // pieces chosen. Its end is the caption, and a message when a file
    // failed or was skipped against the user's choice.
    void RunRequested(bool encrypt);

private:
    void setBusy(bool busy);
    TReplaceAnswer askReplace(const std::string& target);
    // Lists the outputs of the job that do not look like their kind.

    TViewingSession& session_;
    QWidget& window_;
    QProgressBar& progress_;
    std::vector<QAction*> busyOff_;
    TDialog dialog_;
    TJobRunner* runner_;
    bool busy_ = false;
};

} // namespace morvel

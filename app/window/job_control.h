#pragma once
// The window's side of coding files: one job at a time, the commands that
// would disturb it switched off meanwhile, its progress in the status bar's
// bar, its caption as the window's title, and the replace question asked
// over the window.

#include "app/dialogs/encrypt_dialog.h"
#include "app/jobs/job_runner.h"
#include "crypto/secure_buffer.h"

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
    // The password prompt under "Retype Password" for File: what was typed,
    // nothing on Cancel.
    using TRetypePrompt = std::function<std::optional<SecureBuffer>(const std::string& file)>;

    // BusyOff: the commands that start a job or change the keys, off while a
    // job runs. Without Retype no retype is ever alike.
    TJobControl(TViewingSession& session, QWidget& window, QProgressBar& progress, std::vector<QAction*> busyOff,
                TDialog dialog, TRetypePrompt retype = {});

    // A job runs: it holds the cipher, and the window stays until it ends.
    bool Busy() const { return busy_; }
    // One job over files and folder trees with the session's keys: what
    // became of each file (cancelled when another job runs). The questions
    // of a decryption whose password no file proves, and of one that would
    // replace files no check can judge, are asked over the window. Errors
    // that keep the job from starting propagate.
    TJobReport Code(const std::vector<std::string>& names, const std::string& outDir, bool encrypt);
    TJobReport Code(const std::string& name, const std::string& outDir, bool encrypt)
    {
        return Code(std::vector<std::string>{name}, outDir, encrypt);
    }
    // The Encrypt or Decrypt command: the dialog, then one job over the
    // pieces chosen; after "Try again" the dialog comes back as the user left
    // it. Its end is the caption, and a message when a file failed, is in
    // doubt or was skipped against the user's choice. A password a file
    // proved may encrypt from then on; one nothing proved is not kept.
    void RunRequested(bool encrypt);

private:
    void setBusy(bool busy);
    TReplaceAnswer askReplace(const std::string& target);
    TUnprovenAnswer askUnproven(const std::string& reason);
    // Whether the password of the job was typed again alike for File.
    bool retyped(const std::string& file);
    void showCaption(const std::string& text);

    TViewingSession& session_;
    QWidget& window_;
    QProgressBar& progress_;
    std::vector<QAction*> busyOff_;
    TDialog dialog_;
    TRetypePrompt retype_;
    TJobRunner* runner_;
    bool busy_ = false;
};

} // namespace morvel

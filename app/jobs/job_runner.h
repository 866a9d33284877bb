#pragma once
// Runs encrypt and decrypt jobs on a worker thread. The worker codes with a
// cipher of its own, keyed from the job's keys, so viewing can go on with the
// session's cipher meanwhile. Progress, captions and the replace questions
// reach the receivers' thread as queued signals; the worker waits for the
// answer to a question.

#include "app/jobs/endecode_job.h"
#include "app/core/session_keys.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morvel {

class TJobRunner : public QObject {
    Q_OBJECT
public:
    explicit TJobRunner(QObject* parent = nullptr);
    ~TJobRunner() override;

    bool Running() const noexcept { return running_; }

    // Codes Names into OutDir as TEnDecodeJob::DoEnDecode does, on the
    // worker; the calling thread's event loop runs until the job ends, and
    // the report says what became of each file. Errors that keep the job
    // from starting (the keys) are raised here. Without a receiver of
    // ReplaceQuestion existing targets are skipped; without one of
    // UnprovenQuestion a password no file proves writes nothing; without one
    // of RetypeQuestion files no check can judge are kept. Keys.Confirmed:
    // replacing those needs no retype.
    TJobReport Run(const TSessionKeys& keys, const std::vector<std::string>& names, const std::string& outDir,
                   bool encrypt);
    TJobReport Run(const TSessionKeys& keys, const std::string& name, const std::string& outDir, bool encrypt)
    {
        return Run(keys, std::vector<std::string>{name}, outDir, encrypt);
    }

    // Answer the question the worker waits on.
    void Answer(TReplaceAnswer answer);
    void Answer(TUnprovenAnswer answer);
    void AnswerRetype(bool retypedAlike);
    // Stops the running job: a question waiting is answered Cancel, a file
    // being coded is abandoned (its target never appears).
    void Cancel();

signals:
    // Thousandths of the file being coded.
    void Progress(int permille);
    void Caption(const QByteArray& caption);
    // Target exists; Answer() tells what to do. Receivers of these signals
    // connect with a context object of their own thread.
    void ReplaceQuestion(const QByteArray& target);
    // No file of a decryption showed its password right: Reason says why
    // the first that could have, File, did not. Answer(TUnprovenAnswer).
    void UnprovenQuestion(const QByteArray& reason, const QByteArray& file);
    // A decryption would replace files no check can judge with a password
    // nothing proved: AnswerRetype(whether it was typed again alike for
    // File).
    void RetypeQuestion(const QByteArray& file);
    // Run ends (from the worker; Run() itself waits for it).
    void Finished();

private:
    // Which questions have a receiver.
    struct TAsked {
        bool Replace = false;
        bool Unproven = false;
        bool Retype = false;
    };

    void work(const TSessionKeys& keys, const std::vector<std::string>& names, const std::string& outDir, bool encrypt,
              TAsked asked);
    // Emits a question and waits for its answer (a value of its answer's
    // type); Cancelled when the job is cancelled meanwhile.
    int ask(const std::function<void()>& question, int cancelled);
    void answer(int value);

    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<int> answer_;
    TJobReport result_;
    std::exception_ptr error_;
};

} // namespace morvel

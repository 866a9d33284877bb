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
    // ReplaceQuestion existing targets are skipped.
    TJobReport Run(const TSessionKeys& keys, const std::vector<std::string>& names, const std::string& outDir,
                   bool encrypt);
    TJobReport Run(const TSessionKeys& keys, const std::string& name, const std::string& outDir, bool encrypt)
    {
        return Run(keys, std::vector<std::string>{name}, outDir, encrypt);
    }

    // Answers the ReplaceQuestion the worker waits on.
    void Answer(TReplaceAnswer answer);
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
    // Run ends (from the worker; Run() itself waits for it).
    void Finished();

private:
    void work(const TSessionKeys& keys, const std::vector<std::string>& names, const std::string& outDir, bool encrypt,
              bool askReplace);
    TReplaceAnswer ask(const std::string& target);

    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<TReplaceAnswer> answer_;
    TJobReport result_;
    std::exception_ptr error_;
};

} // namespace morvel

/*
 * Runs a TEnDecodeJob on a worker thread while the caller waits in a local Qt event loop, so Run
 * returns the report as a plain call does. The job's callbacks become signals, and a question
 * blocks the worker in ask until Answer, AnswerRetype or Cancel sets answer_ or cancelled_ under
 * mutex_ and wakes answered_. The worker's exceptions travel back in error_, and Run rethrows
 * them.
 */
#include "app/jobs/job_runner.h"

#include "crypto/managers.h"

#include <QEventLoop>
#include <QMetaMethod>

namespace morvel {

namespace {

// Thrown from the progress event to abandon the file being coded.
struct TJobCancelled {};

} // namespace

TJobRunner::TJobRunner(QObject* parent) : QObject(parent)
{}

TJobRunner::~TJobRunner()
{
    Cancel();
    if (worker_.joinable())
        worker_.join();
}

TJobReport TJobRunner::Run(const TSessionKeys& keys, const std::vector<std::string>& names, const std::string& outDir,
                           bool encrypt)
{
    // A call made while another Run still waits in its loop gets a cancelled report and starts no
    // second worker.
    if (running_.exchange(true)) {
        TJobReport refused;
        refused.Cancel();
        return refused;
    }
    if (worker_.joinable())
        worker_.join();
    cancelled_ = false;
    answer_.reset();
    result_ = {};
    error_ = nullptr;
    // Read here, before the worker starts: only a connected question gets a handler, so a signal
    // nobody answers never leaves the worker waiting, and the job falls back to its defaults
    // instead.
    const TAsked asked{isSignalConnected(QMetaMethod::fromSignal(&TJobRunner::ReplaceQuestion)),
                       isSignalConnected(QMetaMethod::fromSignal(&TJobRunner::UnprovenQuestion)),
                       isSignalConnected(QMetaMethod::fromSignal(&TJobRunner::RetypeQuestion))};

    QEventLoop loop;
    // Queued, so a Finished emitted before exec starts still quits the loop once it runs.
    connect(this, &TJobRunner::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    std::atomic<bool> done{false};
    // The captured references outlive the worker because Run joins it before returning.
    worker_ = std::thread([this, &keys, &names, &outDir, encrypt, asked, &done] {
        work(keys, names, outDir, encrypt, asked);
        done = true;
        emit Finished();
    });
    loop.exec();
    // The application quitting ends every event loop: no question can be
    // answered any more, so the job stops at once.
    if (!done)
        Cancel();
    worker_.join();
    running_ = false;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return std::exchange(result_, {});
}

void TJobRunner::work(const TSessionKeys& keys, const std::vector<std::string>& names, const std::string& outDir,
                      bool encrypt, TAsked asked)
{
    try {
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetMode(cmCTS);
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm(keys.HashName);
        ciphers.SetAlgorithm(keys.CipherName);
        ciphers.InitKey(keys.Password.view());

        // Starting at -1 makes the first value, even 0, go out; after that only a change is sent.
        // For example, 1500 of 3000 bytes gives 500.
        int shown = -1;
        ciphers.OnProgress = [this, &shown](TCryptObject*, int64_t current, int64_t maximal) {
            if (cancelled_)
                throw TJobCancelled{};
            const int permille = maximal > 0 ? static_cast<int>(current * 1000 / maximal) : 0;
            if (permille != shown) {
                shown = permille;
                emit Progress(permille);
            }
        };
        TEnDecodeJob job(ciphers);
        job.OnCaption = [this](const std::string& caption) { emit Caption(QByteArray::fromStdString(caption)); };
        job.PasswordConfirmed = keys.Confirmed;
        if (asked.Replace)
            job.OnReplace = [this](const std::string& target) {
                // Cancel is what ask returns when the job is cancelled before or during the
                // question.
                return static_cast<TReplaceAnswer>(ask([&] { emit ReplaceQuestion(QByteArray::fromStdString(target)); },
                                                       static_cast<int>(TReplaceAnswer::Cancel)));
            };
        if (asked.Unproven)
            job.OnUnproven = [this](const TJobReport::TEntry& refusal) {
                return static_cast<TUnprovenAnswer>(ask(
                    [&] {
                        emit UnprovenQuestion(QByteArray::fromStdString(refusal.Reason),
                                              QByteArray::fromStdString(refusal.Name));
                    },
                    static_cast<int>(TUnprovenAnswer::Cancel)));
            };
        if (asked.Retype)
            job.OnRetype = [this](const std::string& file) {
                // The fallback 0 makes a cancelled question read as not retyped, so the files are
                // kept.
                return ask([&] { emit RetypeQuestion(QByteArray::fromStdString(file)); }, 0) != 0;
            };
        try {
            job.DoEnDecode(names, outDir, encrypt);
        } catch (const TJobCancelled&) {
            job.Report().Cancel(); // what was written before stays listed
        }
        // A Cancel during a question returns through ask without throwing; this still marks the
        // report as cancelled.
        if (cancelled_)
            job.Report().Cancel();
        result_ = job.Report();
    } catch (...) {
        error_ = std::current_exception();
    }
}

int TJobRunner::ask(const std::function<void()>& question, int cancelled)
{
    std::unique_lock lock(mutex_);
    answer_.reset();
    if (cancelled_)
        return cancelled;
    // The lock is dropped while the question is emitted, so a directly connected slot that answers
    // at once can take mutex_. Its answer stays, because the reset came before.
    lock.unlock();
    question();
    lock.lock();
    answered_.wait(lock, [this] { return answer_.has_value() || cancelled_; });
    return cancelled_ ? cancelled : *std::exchange(answer_, std::nullopt);
}

void TJobRunner::answer(int value)
{
    {
        const std::lock_guard lock(mutex_);
        answer_ = value;
    }
    answered_.notify_all();
}

void TJobRunner::Answer(TReplaceAnswer answer)
{
    this->answer(static_cast<int>(answer));
}

void TJobRunner::Answer(TUnprovenAnswer answer)
{
    this->answer(static_cast<int>(answer));
}

void TJobRunner::AnswerRetype(bool retypedAlike)
{
    answer(retypedAlike ? 1 : 0);
}

void TJobRunner::Cancel()
{
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    answered_.notify_all();
}

} // namespace morvel

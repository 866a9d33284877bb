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
    const bool askReplace = isSignalConnected(QMetaMethod::fromSignal(&TJobRunner::ReplaceQuestion));

    QEventLoop loop;
    connect(this, &TJobRunner::Finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    std::atomic<bool> done{false};
    worker_ = std::thread([this, &keys, &names, &outDir, encrypt, askReplace, &done] {
        work(keys, names, outDir, encrypt, askReplace);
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
                      bool encrypt, bool askReplace)
{
    try {
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetMode(cmCTS);
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm(keys.HashName);
        ciphers.SetAlgorithm(keys.CipherName);
        ciphers.InitKey(keys.Password.view());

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
        if (askReplace)
            job.OnReplace = [this](const std::string& target) { return ask(target); };
        try {
            job.DoEnDecode(names, outDir, encrypt);
        } catch (const TJobCancelled&) {
            job.Report().Cancel(); // what was written before stays listed
        }
        if (cancelled_)
            job.Report().Cancel();
        result_ = job.Report();
    } catch (...) {
        error_ = std::current_exception();
    }
}

TReplaceAnswer TJobRunner::ask(const std::string& target)
{
    std::unique_lock lock(mutex_);
    answer_.reset();
    if (cancelled_)
        return TReplaceAnswer::Cancel;
    lock.unlock();
    emit ReplaceQuestion(QByteArray::fromStdString(target));
    lock.lock();
    answered_.wait(lock, [this] { return answer_.has_value() || cancelled_; });
    return cancelled_ ? TReplaceAnswer::Cancel : *std::exchange(answer_, std::nullopt);
}

void TJobRunner::Answer(TReplaceAnswer answer)
{
    {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
    }
    answered_.notify_all();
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

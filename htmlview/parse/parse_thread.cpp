#include "htmlview/parse/parse_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <chrono>

namespace morvel::htmlview {

TParseThread::TParseThread(TPageParser& parser, TSectionList& document, TAnchorList& anchors, TParserEvents* events,
                           bool plainText, QObject* receiver)
    : parser_(parser), document_(document), anchors_(anchors), events_(events), plainText_(plainText),
      context_(std::make_unique<QObject>())
{
    if (receiver != nullptr)
        context_->moveToThread(receiver->thread());
}

TParseThread::~TParseThread()
{
    if (!thread_.joinable())
        return;
    // A parse still running is told that no more text follows and run to
    // its end, answering the host events it may still raise.
    {
        std::lock_guard lock(mutex_);
        moreMayFollow_ = false;
        waiting_ = false;
    }
    changed_.notify_all();
    for (;;) {
        RunPendingCall();
        std::unique_lock lock(mutex_);
        if (finished_)
            break;
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    thread_.join();
}

void TParseThread::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TParseThread::Execute()
{
    try {
        if (plainText_)
            parser_.ParsePlainText(document_, anchors_, *this);
        else
            parser_.ParseHtml(document_, anchors_, *this, events_);
    } catch (...) {
        // The parse ends; the document keeps what was built.
        std::lock_guard lock(mutex_);
        error_ = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        Post(OnTerminate);
    }
    changed_.notify_all();
}

void TParseThread::Post(const std::function<void()>& notice)
{
    if (!notice)
        return;
    QMetaObject::invokeMethod(context_.get(), notice, Qt::QueuedConnection);
}

bool TParseThread::EndOfBuffer()
{
    std::unique_lock lock(mutex_);
    if (!moreMayFollow_)
        return false;
    waiting_ = true;
    ++suspendCount_;
    Post(OnBufferEnd);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !waiting_; });
    return true;
}

void TParseThread::SyncCall(const std::function<void()>& call)
{
    std::unique_lock lock(mutex_);
    call_ = &call;
    callDone_ = false;
    callError_ = nullptr;
    changed_.notify_all();
    // Also run from the event loop, should the main thread be in one of
    // its own (a dialog a host handler opened) rather than in our wait.
    QMetaObject::invokeMethod(
        context_.get(), [this] { RunPendingCall(); }, Qt::QueuedConnection);
    changed_.wait(lock, [this] { return callDone_; });
    call_ = nullptr;
    if (callError_)
        std::rethrow_exception(std::exchange(callError_, nullptr));
}

bool TParseThread::RunPendingCall()
{
    const std::function<void()>* call = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (call_ == nullptr || callDone_ || callRunning_)
            return false;
        call = call_;
        callRunning_ = true;
    }
    std::exception_ptr error;
    try {
        (*call)();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        callRunning_ = false;
        callDone_ = true;
        callError_ = error;
    }
    changed_.notify_all();
    return true;
}

bool TParseThread::IsWaiting() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

bool TParseThread::IsFinished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

void TParseThread::AppendText(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (!waiting_ && thread_.joinable() && !finished_)
        return; // the parser reads the buffer now
    buffer_ += text;
}

void TParseThread::SetMoreMayFollow(bool more)
{
    std::lock_guard lock(mutex_);
    moreMayFollow_ = more;
}

void TParseThread::Resume()
{
    {
        std::lock_guard lock(mutex_);
        waiting_ = false;
    }
    changed_.notify_all();
}

void TParseThread::WaitForChange(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (finished_ || waiting_ || (call_ != nullptr && !callDone_ && !callRunning_))
        return;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs));
}

int TParseThread::SuspendCount() const
{
    std::lock_guard lock(mutex_);
    return suspendCount_;
}

std::exception_ptr TParseThread::Error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace morvel::htmlview

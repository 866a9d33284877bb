#include "htmlview/parse/parse_thread.h"

#include "htmlview/base/wiped_text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <sys/mman.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace morvel::htmlview {

TParseThread::TParseThread(TPageParser& parser, TSectionList& document, TAnchorList& anchors, TParserEvents* events,
                           bool plainText, QObject* receiver)
    : parser_(parser), document_(document), anchors_(anchors), events_(events), plainText_(plainText),
      context_(std::make_unique<QObject>())
{
    if (receiver != nullptr)
        context_->moveToThread(receiver->thread());
}

namespace {

// The parse runs on a stack of its own, unmapped when the thread is joined:
// the C library keeps the stack of an ended thread for the next one,
// contents and all, and the parse leaves page text on it.
constexpr std::size_t kStackSize = std::size_t(8) << 20;
constexpr std::size_t kGuardSize = 4096;

} // namespace

TParseThread::~TParseThread()
{
    finishParse();
    WipeText(buffer_);
}

void TParseThread::finishParse()
{
    if (!started_)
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
    ::pthread_join(thread_, nullptr);
    started_ = false;
    ::munmap(stack_, kStackSize);
    stack_ = nullptr;
}

void TParseThread::Start()
{
    void* stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        throw std::system_error(errno, std::generic_category(), "Cannot start the parse thread");
    ::mprotect(stack, kGuardSize, PROT_NONE); // an overflow faults instead of writing elsewhere
    pthread_attr_t attributes;
    ::pthread_attr_init(&attributes);
    ::pthread_attr_setstack(&attributes, stack, kStackSize);
    const int failed = ::pthread_create(
        &thread_, &attributes,
        [](void* self) -> void* {
            static_cast<TParseThread*>(self)->Execute();
            return nullptr;
        },
        this);
    ::pthread_attr_destroy(&attributes);
    if (failed != 0) {
        ::munmap(stack, kStackSize);
        throw std::system_error(failed, std::generic_category(), "Cannot start the parse thread");
    }
    stack_ = stack;
    started_ = true;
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
    parser_.Token.Clear(); // the last text token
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

void TParseThread::AppendText(std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (!waiting_ && started_ && !finished_)
        return; // the parser reads the buffer now
    // The buffer may hold a page decrypted for viewing.
    ReserveWiped(buffer_, text.size());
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

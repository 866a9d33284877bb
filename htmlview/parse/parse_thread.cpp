#include "htmlview/parse/parse_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <chrono>

namespace morvel::htmlview {

TParseThread::TParseThread(TPageParser& parser, TSectionList& document, TAnchorList& anchors,
    TParserEvents* events, bool plainText, QObject* receiver)
    : FParser(parser)
    , FDocument(document)
    , FAnchors(anchors)
    , FEvents(events)
    , FPlainText(plainText)
    , FContext(std::make_unique<QObject>())
{
    if (receiver != nullptr)
        FContext->moveToThread(receiver->thread());
}

TParseThread::~TParseThread()
{
    if (!FThread.joinable())
        return;
    // A parse still running is told that no more text follows and run to
    // its end, answering the host events it may still raise.
    {
        std::lock_guard lock(FMutex);
        FMoreMayFollow = false;
        FWaiting = false;
    }
    FChanged.notify_all();
    for (;;) {
        RunPendingCall();
        std::unique_lock lock(FMutex);
        if (FFinished)
            break;
        FChanged.wait_for(lock, std::chrono::milliseconds(5));
    }
    FThread.join();
}

void TParseThread::Start()
{
    FThread = std::thread([this] { Execute(); });
}

void TParseThread::Execute()
{
    try {
        if (FPlainText)
            FParser.ParsePlainText(FDocument, FAnchors, *this);
        else
            FParser.ParseHtml(FDocument, FAnchors, *this, FEvents);
    } catch (...) {
        // The parse ends; the document keeps what was built.
        std::lock_guard lock(FMutex);
        FError = std::current_exception();
    }
    {
        std::lock_guard lock(FMutex);
        FFinished = true;
        Post(OnTerminate);
    }
    FChanged.notify_all();
}

void TParseThread::Post(const std::function<void()>& notice)
{
    if (!notice)
        return;
    QMetaObject::invokeMethod(FContext.get(), notice, Qt::QueuedConnection);
}

bool TParseThread::EndOfBuffer()
{
    std::unique_lock lock(FMutex);
    if (!FMoreMayFollow)
        return false;
    FWaiting = true;
    ++FSuspendCount;
    Post(OnBufferEnd);
    FChanged.notify_all();
    FChanged.wait(lock, [this] { return !FWaiting; });
    return true;
}

void TParseThread::SyncCall(const std::function<void()>& call)
{
    std::unique_lock lock(FMutex);
    FCall = &call;
    FCallDone = false;
    FCallError = nullptr;
    FChanged.notify_all();
    // Also run from the event loop, should the main thread be in one of
    // its own (a dialog a host handler opened) rather than in our wait.
    QMetaObject::invokeMethod(FContext.get(), [this] { RunPendingCall(); }, Qt::QueuedConnection);
    FChanged.wait(lock, [this] { return FCallDone; });
    FCall = nullptr;
    if (FCallError)
        std::rethrow_exception(std::exchange(FCallError, nullptr));
}

bool TParseThread::RunPendingCall()
{
    const std::function<void()>* call = nullptr;
    {
        std::lock_guard lock(FMutex);
        if (FCall == nullptr || FCallDone || FCallRunning)
            return false;
        call = FCall;
        FCallRunning = true;
    }
    std::exception_ptr error;
    try {
        (*call)();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(FMutex);
        FCallRunning = false;
        FCallDone = true;
        FCallError = error;
    }
    FChanged.notify_all();
    return true;
}

bool TParseThread::IsWaiting() const
{
    std::lock_guard lock(FMutex);
    return FWaiting;
}

bool TParseThread::IsFinished() const
{
    std::lock_guard lock(FMutex);
    return FFinished;
}

void TParseThread::AppendText(const std::string& text)
{
    std::lock_guard lock(FMutex);
    if (!FWaiting && FThread.joinable() && !FFinished)
        return; // the parser reads the buffer now
    FBuffer += text;
}

void TParseThread::SetMoreMayFollow(bool more)
{
    std::lock_guard lock(FMutex);
    FMoreMayFollow = more;
}

void TParseThread::Resume()
{
    {
        std::lock_guard lock(FMutex);
        FWaiting = false;
    }
    FChanged.notify_all();
}

void TParseThread::WaitForChange(int timeoutMs)
{
    std::unique_lock lock(FMutex);
    if (FFinished || FWaiting || (FCall != nullptr && !FCallDone && !FCallRunning))
        return;
    FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs));
}

int TParseThread::SuspendCount() const
{
    std::lock_guard lock(FMutex);
    return FSuspendCount;
}

std::exception_ptr TParseThread::Error() const
{
    std::lock_guard lock(FMutex);
    return FError;
}

} // namespace morvel::htmlview

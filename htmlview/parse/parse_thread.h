// The parse thread: runs the parser over a buffer that the main thread
// fills in batches. At the end of its buffer the parser waits; the main
// thread appends only while it waits, and reads the document only then or
// after the parse ended. Host events reach the main thread as calls that
// the parser waits for.
#pragma once

#include "htmlview/parse/html_parser.h"
#include "htmlview/parse/parse_source.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <pthread.h>

class QObject;

namespace morvel::htmlview {

class TParseThread : public TParseSource {
public:
    // receiver: an object of the main thread; the notices below are posted
    // to it and dropped when it is gone.
    TParseThread(TPageParser& parser, TSectionList& document, TAnchorList& anchors, TParserEvents* events,
                 bool plainText, QObject* receiver);
    ~TParseThread() override;
    TParseThread(const TParseThread&) = delete;
    TParseThread& operator=(const TParseThread&) = delete;

    // Posted to the receiver each time the parser waits at the end of its
    // buffer (lay out what is parsed so far), and once when it ended.
    std::function<void()> OnBufferEnd;
    std::function<void()> OnTerminate;

    // Starts the parse with an empty buffer and more text to follow, so the
    // parser first waits at once.
    void Start();

    // Main thread.
    bool IsWaiting() const;
    bool IsFinished() const;
    // Only while the parser waits.
    void AppendText(std::string_view text);
    void SetMoreMayFollow(bool more);
    void Resume();
    // Runs a host event the parser waits for; false when none is pending.
    bool RunPendingCall();
    // Waits at most timeoutMs for a state change or a pending call.
    void WaitForChange(int timeoutMs);
    // Times the parser waited at the end of its buffer.
    int SuspendCount() const;
    // What ended the parse other than the end of the text, if anything.
    std::exception_ptr Error() const;

    // Parse thread (TParseSource).
    const std::string& Buffer() const override { return buffer_; }
    bool EndOfBuffer() override;
    void SyncCall(const std::function<void()>& call) override;

private:
    void Execute();
    // Runs a parse still going to its end and joins the thread.
    void finishParse();
    void Post(const std::function<void()>& notice);

    TPageParser& parser_;
    TSectionList& document_;
    TAnchorList& anchors_;
    TParserEvents* events_;
    const bool plainText_;
    std::unique_ptr<QObject> context_; // lives on the main thread

    std::string buffer_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool moreMayFollow_ = true;
    bool waiting_ = false;
    bool finished_ = false;
    int suspendCount_ = 0;
    const std::function<void()>* call_ = nullptr;
    bool callRunning_ = false;
    bool callDone_ = false;
    std::exception_ptr callError_;
    std::exception_ptr error_;
    // On a stack of its own (see Start), unmapped when joined.
    pthread_t thread_{};
    void* stack_ = nullptr;
    bool started_ = false;
};

} // namespace morvel::htmlview

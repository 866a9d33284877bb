// The text a parse reads: a buffer that may grow while the parser waits at
// its end, and the way to run host events on the main thread.
#pragma once

#include <functional>
#include <string>

namespace morvel::htmlview {

class TParseSource {
public:
    virtual ~TParseSource() = default;

    // The text so far. It grows (and may move) only inside EndOfBuffer.
    virtual const std::string& Buffer() const = 0;
    // Everything in Buffer() was read: waits for more text. False when no
    // more text follows.
    virtual bool EndOfBuffer() = 0;
    // Runs a host event on the main thread and returns when it is done.
    virtual void SyncCall(const std::function<void()>& call) { call(); }
};

// A whole text at once, parsed on the calling thread.
class TStringSource : public TParseSource {
public:
    explicit TStringSource(std::string text) : text_(std::move(text)) {}
    const std::string& Buffer() const override { return text_; }
    bool EndOfBuffer() override { return false; }

private:
    std::string text_;
};

} // namespace morvel::htmlview

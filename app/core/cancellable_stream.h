#pragma once
// Bytes in memory as a device for a reader on another thread, whose reads
// fail from the moment the reading is no longer wanted: a decoder that meets
// the end of its data finishes with what it has instead of going on through
// every scan of a JPEG. Not a QBuffer on purpose: Qt's JPEG reader hands a
// QBuffer's bytes to the decoder all at once and never reads again.

#include <QIODevice>

#include <atomic>

namespace morvel {

class TCancellableStream : public QIODevice {
public:
    // Data stays the caller's and outlives the stream, which is open for
    // reading. A read hands out at most MaxPiece bytes (0: all it asks for).
    TCancellableStream(const char* data, qint64 size, qint64 maxPiece = 0);

    // From any thread: every read from now on fails.
    void Cancel() noexcept { cancelled_ = true; }
    bool Cancelled() const noexcept { return cancelled_; }

    qint64 size() const override { return size_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    const char* data_;
    qint64 size_;
    qint64 maxPiece_;
    std::atomic<bool> cancelled_{false};
};

} // namespace morvel

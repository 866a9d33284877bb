#pragma once
// Animation painter: shows the frames of one GIF picture on one target
// rectangle with the file's delays, loop counts and disposal methods, on a
// thread of its own (asynchronous) or inside the caller (synchronous).
//
// Frames are composed in the painter's own images; finished frames reach the
// target in the target's thread through a queued signal, so no painter ever
// paints what the GUI thread owns.

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QRect>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace morvel::gifcodec {

class TGIFPicture;

// The event an asynchronous painter waits on; stopping the painter sets it.
class TGIFPainterEvent {
public:
    void Set();
    bool IsSet();
    // Waits up to ms milliseconds (negative: without time-out); true when
    // the event is set.
    bool Wait(int ms);

private:
    QMutex lock_;
    QWaitCondition condition_;
    bool set_ = false;
};

// Where the painters' time comes from; tests give a clock of their own.
class TGIFPainterClock {
public:
    virtual ~TGIFPainterClock() = default;
    virtual uint32_t Now() = 0; // milliseconds
    // Waits on the event up to ms milliseconds (negative: without time-out);
    // true when the event ended the wait.
    virtual bool WaitForEvent(TGIFPainterEvent& event, int ms) = 0;
    virtual void Sleep(int ms) = 0;
};

TGIFPainterClock& SystemPainterClock();

class TGIFPainter : public QThread {
    Q_OBJECT

public:
    // Timing: 12 ms per hundredth at 100 %, 10 hundredths for a frame
    // without delay, at least 3, at most 1000 for synchronous painters.
    static constexpr int kMsPerHundredth = 12;
    static constexpr int kDefaultDelay = 10;
    static constexpr int kMinimumDelay = 3;
    static constexpr int kMaximumSyncDelay = 1000;

    TGIFPainter(TGIFPicture* image, QImage* target, const QRect& rect, uint16_t options, TGIFPainter** slot,
                TGIFPainterClock* clock);
    ~TGIFPainter() override;

    // How many pictures of the painted rectangle's size a painter of Image
    // with Options holds at once: an animation on a big logical screen takes
    // several times the screen, however small its frames.
    static int ScreenBuffers(TGIFPicture& image, uint16_t options);

    TGIFPicture* Image() const { return image_; }
    QImage* Target() const { return target_; }
    QRect Rect() const { return rect_; }
    uint16_t PaintOptions() const { return options_; }
    bool Asynchronous() const;
    bool HasEvent() const { return event_ != nullptr; }
    int PlaybackSpeed() const { return speed_; }
    QColor BackgroundColor() const { return backgroundColor_; }
    bool HasBackground() const { return !background_.isNull(); }
    bool HasBackupBuffer() const { return !backup_.isNull(); }
    bool HasFrameBuffer() const { return !frameBuffer_.isNull(); }

    // The frame being shown, -1 when idle. A frame-done handler may set it.
    int ActiveImage() const { return activeImage_; }
    void SetActiveImage(int index) { activeImage_ = index; }
    bool Started() const { return started_; }
    bool Terminated() const { return terminated_; }
    bool Ended() const { return ended_; }
    // The message of an error that ended the painter, empty without one.
    std::string ErrorMessage();

    // Starts an asynchronous painter that has not run yet.
    void Resume(QThread::Priority priority);
    // Terminates; wakes and starts an asynchronous painter so it can end.
    void Stop();
    // Blocks until the painter has shown its first frame or has ended.
    void WaitUntilShownOrEnded();
    // Brings the last finished frame onto the target (in the target's thread).
    void ApplyFrame();

    std::function<void(TGIFPainter*)> OnPaintStart;
    std::function<void(TGIFPainter*)> OnPaintLoop;
    std::function<void(TGIFPainter*)> OnPaintFrame;
    std::function<void(TGIFPainter*)> OnPaintFrameDone;
    std::function<void(TGIFPainter*)> OnPaintEnd;

    // Runs the whole animation in the calling thread.
    void Execute();

signals:
    void FrameReady();

protected:
    void run() override;

private:
    friend class TGIFPicture;
    void Run();
    void Fire(const std::function<void(TGIFPainter*)>& event);
    void WaitBeforeFrame(int& delay, uint32_t& lastTime, int& lag);
    void ShowFrame(int index, int disposal);
    void DrawFrame(QImage& canvas, int index, bool clearFirst);
    void ClearFrameArea(QImage& canvas, int index);
    QRect ScaledFrameRect(int index) const;
    void Publish();
    void Finish();

    TGIFPicture* image_;
    QImage* target_;
    QRect rect_;
    TGIFPainter** slot_;
    TGIFPainterClock* clock_;
    uint16_t options_;
    int speed_;
    std::atomic<int> activeImage_{-1};
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> ended_{false};
    std::unique_ptr<TGIFPainterEvent> event_;
    int disposal_ = 1;
    int oldDisposal_ = 1;
    QColor backgroundColor_;

    QImage screen_;      // what the target rectangle shows
    QImage background_;  // what lay under the image
    QImage backup_;      // the composed picture
    QImage frameBuffer_; // scratch copy

    QMutex frameLock_;
    QWaitCondition shownOrEnded_;
    QImage latest_;
    bool pending_ = false;
    std::string error_;
};

} // namespace morvel::gifcodec

/*
 * Plays a GIF picture's frames into a rectangle of a target QImage. The constructor sizes its
 * buffers from the disposals found in the file. Run walks the frames, waits out each delay in
 * WaitBeforeFrame, composes each frame in ShowFrame by its disposal and hands it to Publish.
 * Publish stores the result under frameLock_ and either calls ApplyFrame directly or emits
 * FrameReady, which a queued connection delivers to the thread that owns the painter object.
 * Execute always ends in Finish, which frees the buffers and tells the picture.
 */
#include "imaging/gif/gif_painter.h"

#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QPalette>
#include <set>

namespace morvel::gifcodec {

namespace {

class SystemClock : public TGIFPainterClock {
public:
    SystemClock() { timer_.start(); }
    uint32_t Now() override { return static_cast<uint32_t>(timer_.elapsed()); }
    bool WaitForEvent(TGIFPainterEvent& event, int ms) override { return event.Wait(ms); }
    void Sleep(int ms) override { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); }

private:
    QElapsedTimer timer_;
};

int EffectiveDisposal(int disposal)
{
    // Values 4 to 7 have no settled meaning; they are shown like 1.
    return disposal >= 4 ? 1 : disposal;
}

// What the frames' disposals ask a painter to restore.
struct TRestores {
    bool background = false; // restore to the background (or clear on loop)
    bool any = false;        // to the background or to the previous frame
};

// Collects the disposal of every graphic control extension in every frame. Clearing on loop counts
// as disposal 2 because it paints the background over the first frame's area.
TRestores restoresOf(TGIFPicture& image, uint16_t options)
{
    std::set<int> disposals;
    for (const auto& frame : image.Images())
        for (const auto& extension : frame->Extensions())
            if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(extension.get()))
                disposals.insert(gce->Disposal());
    if (options & kPaintClearOnLoop)
        disposals.insert(2);
    TRestores restores;
    restores.background = disposals.count(2) > 0;
    restores.any = restores.background || disposals.count(3) > 0;
    return restores;
}

} // namespace

int TGIFPainter::ScreenBuffers(TGIFPicture& image, uint16_t options)
{
    // For example, a file with a disposal-2 frame painted transparent needs 2 + 1 + 2 = 5 buffers;
    // a file with only disposals 0 and 1 needs 2.
    const TRestores restores = restoresOf(image, options);
    // What it composes on and the frame it hands over; the background; the
    // composed picture and a scratch copy.
    return 2 + (restores.background && (options & kPaintTransparent) ? 1 : 0) + (restores.any ? 2 : 0);
}

TGIFPainterClock& SystemPainterClock()
{
    static SystemClock clock;
    return clock;
}

void TGIFPainterEvent::Set()
{
    QMutexLocker lock(&lock_);
    set_ = true;
    condition_.wakeAll();
}

bool TGIFPainterEvent::IsSet()
{
    QMutexLocker lock(&lock_);
    return set_;
}

bool TGIFPainterEvent::Wait(int ms)
{
    QMutexLocker lock(&lock_);
    if (!set_)
        condition_.wait(&lock_, ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
    return set_;
}

// ---- construction

TGIFPainter::TGIFPainter(TGIFPicture* image, QImage* target, const QRect& rect, uint16_t options, TGIFPainter** slot,
                         TGIFPainterClock* clock)
    : image_(image), target_(target), rect_(rect), slot_(slot), clock_(clock ? clock : &SystemPainterClock()),
      options_(options), speed_(image->Settings().PlaybackSpeed)
{
    const int frames = image->Images().Count();
    // A single frame cannot animate, so Asynchronous() answers false for such a painter and one
    // frame is shown.
    if (frames <= 1)
        options_ &= static_cast<uint16_t>(~(kPaintAsync | kPaintAnimate));
    if ((options_ & kPaintAsync) && (options_ & kPaintAnimate) && frames > 1 && speed_ >= 0)
        event_ = std::make_unique<TGIFPainterEvent>();

    TGIFColorMap& global = image->GlobalColorMap();
    // The settings win. Without a global table, the GUI palette's base colour is used when a
    // QGuiApplication exists, and white otherwise. With a global table, the entry at the header's
    // background index is used.
    if (image->Settings().BackgroundColor.isValid())
        backgroundColor_ = image->Settings().BackgroundColor;
    else if (global.Count() == 0)
        backgroundColor_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                               ? QGuiApplication::palette().color(QPalette::Base)
                               : QColor(Qt::white);
    else
        backgroundColor_ = QColor(global.ColorAt(image->Header().BackgroundColorIndex()));

    // Starting from the target's pixels lets transparent frame parts show what already lay there;
    // without a target, screen_ starts transparent.
    if (target_ && !target_->isNull())
        screen_ = target_->copy(rect_).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (screen_.size() != rect_.size()) {
        screen_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
        screen_.fill(Qt::transparent);
    }
    const TRestores restores = restoresOf(*image, options_);
    // Saved only when some disposal restores the background while drawing transparently;
    // ClearFrameArea then copies these pixels back instead of filling with a colour.
    if (restores.background && (options_ & kPaintTransparent))
        background_ = screen_.copy();
    // backup_ and frameBuffer_ exist only when some disposal restores; ShowFrame takes its simple
    // path when backup_ is null.
    if (restores.any) {
        backup_ = screen_.copy();
        frameBuffer_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
        frameBuffer_.fill(backgroundColor_);
    }
    // Queued, so ApplyFrame runs in the event loop of the thread that created the painter, not
    // inside run().
    connect(this, &TGIFPainter::FrameReady, this, &TGIFPainter::ApplyFrame, Qt::QueuedConnection);
}

TGIFPainter::~TGIFPainter()
{
    wait();
}

bool TGIFPainter::Asynchronous() const
{
    return options_ & kPaintAsync;
}

std::string TGIFPainter::ErrorMessage()
{
    QMutexLocker lock(&frameLock_);
    return error_;
}

void TGIFPainter::Resume(QThread::Priority priority)
{
    if (!isRunning() && !isFinished())
        start(priority);
}

void TGIFPainter::Stop()
{
    terminated_ = true;
    // terminated_ ends the loops in Run and WaitBeforeFrame; stopped_ makes ApplyFrame discard
    // frames still queued.
    stopped_ = true;
    if (Asynchronous()) {
        if (event_)
            event_->Set();
        // A painter that never ran must still run to its end to leave the list.
        if (!isRunning() && !isFinished() && !ended_)
            start(QThread::NormalPriority);
        else if (isRunning())
            setPriority(QThread::NormalPriority);
    }
}

void TGIFPainter::WaitUntilShownOrEnded()
{
    QMutexLocker lock(&frameLock_);
    while (!started_ && !ended_)
        shownOrEnded_.wait(&frameLock_);
}

// ---- showing frames

void TGIFPainter::Publish()
{
    {
        QMutexLocker lock(&frameLock_);
        // latest_ shares screen_'s data through QImage's implicit sharing; the next draw on
        // screen_ detaches, so latest_ keeps this frame.
        latest_ = screen_;
        // With pending_, ApplyFrame shows only the newest frame: when two FrameReady signals
        // arrive together, the second finds nothing pending and returns.
        pending_ = true;
        started_ = true;
        shownOrEnded_.wakeAll();
    }
    if (Asynchronous())
        emit FrameReady();
    else
        ApplyFrame();
}

void TGIFPainter::ApplyFrame()
{
    QImage frame;
    {
        QMutexLocker lock(&frameLock_);
        if (!pending_)
            return;
        frame = latest_;
        pending_ = false;
    }
    if (stopped_)
        return;
    // With kPaintValidateCanvas, a missing, null or too small target ends the animation; otherwise
    // the frame is just dropped.
    if (!target_ || target_->isNull() || !target_->rect().contains(rect_)) {
        if (options_ & kPaintValidateCanvas)
            terminated_ = true;
        return;
    }
    {
        QPainter canvas(target_);
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(rect_.topLeft(), frame);
    }
    image_->ChangedFromPainter();
}

QRect TGIFPainter::ScaledFrameRect(int index) const
{
    const TGIFSubImage* frame = image_->Images()[index];
    // A logical screen of zero size falls back to the frame's right or bottom edge.
    const int screenWidth = image_->Width() > 0 ? image_->Width() : frame->Left() + frame->Width();
    const int screenHeight = image_->Height() > 0 ? image_->Height() : frame->Top() + frame->Height();
    const int w = rect_.width();
    const int h = rect_.height();
    // Both edges are scaled, not the width, so frames that share an edge land on the same pixel.
    // With screen 100, rect 50, left 10 and width 30, left becomes 5 and right becomes MulDiv(40,
    // 50, 100) = 20, giving width 15.
    const int left = gifio::MulDiv(frame->Left(), w, screenWidth);
    const int top = gifio::MulDiv(frame->Top(), h, screenHeight);
    const int right = gifio::MulDiv(frame->Left() + frame->Width(), w, screenWidth);
    const int bottom = gifio::MulDiv(frame->Top() + frame->Height(), h, screenHeight);
    return QRect(left, top, right - left, bottom - top);
}

void TGIFPainter::ClearFrameArea(QImage& canvas, int index)
{
    const TGIFSubImage* frame = image_->Images()[index];
    std::vector<QRect> areas;
    const int screenWidth = image_->Width();
    const int screenHeight = image_->Height();
    // Tiling clears the frame's unscaled rectangle at every screen-sized offset across rect_. It
    // needs a frame smaller than the screen both ways, which also keeps the loop steps above zero.
    if ((options_ & kPaintTile) && frame->Width() < screenWidth && frame->Height() < screenHeight) {
        for (int y = 0; y < rect_.height(); y += screenHeight)
            for (int x = 0; x < rect_.width(); x += screenWidth)
                areas.emplace_back(x + frame->Left(), y + frame->Top(), frame->Width(), frame->Height());
    } else {
        areas.push_back(ScaledFrameRect(index));
    }
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : areas) {
        if ((options_ & kPaintTransparent) && !background_.isNull())
            painter.drawImage(area.topLeft(), background_, area);
        else
            painter.fillRect(area, backgroundColor_);
    }
}

void TGIFPainter::DrawFrame(QImage& canvas, int index, bool clearFirst)
{
    if (clearFirst)
        ClearFrameArea(canvas, index);
    QPainter painter(&canvas);
    image_->Images()[index]->Draw(painter, QRect(QPoint(0, 0), rect_.size()), options_ & kPaintTile,
                                  options_ & kPaintTransparent);
}

void TGIFPainter::ShowFrame(int index, int disposal)
{
    const bool clearFirst = (options_ & kPaintClearOnLoop) && index == 0;
    // backup_ holds the composed picture that later frames build on; without it, every frame
    // simply accumulates on screen_.
    if (!backup_.isNull()) {
        switch (EffectiveDisposal(disposal)) {
        case 0:
        case 1:
            DrawFrame(backup_, index, clearFirst);
            screen_ = backup_;
            break;
        case 2:
            DrawFrame(backup_, index, clearFirst);
            screen_ = backup_;
            // screen_ shares backup_ here, so this write detaches: screen_ shows the frame while
            // backup_ already has its area cleared for the next frame.
            ClearFrameArea(backup_, index);
            break;
        default:
            // Disposal 3 keeps backup_ unchanged. After a frame with disposal 0 or 1, screen_
            // equals backup_, so drawing on it detaches and leaves backup_ as it was. After
            // disposal 2 or 3, screen_ differs from backup_, so the frame is drawn on a fresh copy
            // of backup_.
            if (EffectiveDisposal(oldDisposal_) <= 1) {
                DrawFrame(screen_, index, clearFirst);
            } else {
                frameBuffer_ = backup_.copy();
                DrawFrame(frameBuffer_, index, clearFirst);
                screen_ = frameBuffer_;
            }
            break;
        }
    } else {
        DrawFrame(screen_, index, clearFirst);
    }
    Publish();
}

// ---- the run

void TGIFPainter::run()
{
    Execute();
}

void TGIFPainter::Fire(const std::function<void(TGIFPainter*)>& event)
{
    if (event)
        event(this);
}

void TGIFPainter::WaitBeforeFrame(int& delay, uint32_t& lastTime, int& lag)
{
    if (delay < 1) {
        QThread::yieldCurrentThread();
        return;
    }
    // The frame is rendered before the wait, so the wait absorbs the work.
    image_->Images()[activeImage_]->Bitmap();
    int wait;
    if (speed_ < 1) {
        // At speed below 1, an asynchronous painter waits only for the event, and a synchronous
        // one waits 12 seconds.
        wait = Asynchronous() ? -1 : 12000;
    } else {
        const uint32_t now = clock_->Now();
        // lastTime plus lag is when the previous wait was planned to end, so elapsed is how far
        // the work since then overran it.
        const int elapsed = static_cast<int>(now - (lastTime + static_cast<uint32_t>(lag)));
        // Half the overrun is taken off: delay 10, speed 100 and a 20 ms overrun give (120 - 10) *
        // 100 / 100 = 110 ms.
        const std::optional<int> scaled = gifio::TryMulDiv(int64_t(delay) * kMsPerHundredth - elapsed / 2, 100, speed_);
        wait = scaled.value_or(12000);
        lag = scaled ? wait : 0;
    }
    lastTime = clock_->Now();
    if (Asynchronous()) {
        // Speed 0 waits with no time-out until Stop sets the event; otherwise a wait that is not
        // positive is skipped.
        if (event_ && (wait > 0 || speed_ == 0)) {
            if (clock_->WaitForEvent(*event_, speed_ == 0 ? -1 : wait)) {
                lag = 0;
                lastTime = clock_->Now();
            }
        }
        return;
    }
    // Sleeps in steps of at most 100 ms, always at least one step, so a stop is noticed soon. On
    // the application's main thread, events are pumped so the GUI and a Stop call can run in the
    // meantime.
    for (int remaining = std::max(wait, 1); remaining > 0 && !terminated_;) {
        const int step = std::min(100, remaining);
        clock_->Sleep(step);
        remaining -= step;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents();
    }
}

void TGIFPainter::Execute()
{
    try {
        if (!terminated_)
            Run();
    } catch (const std::exception& error) {
        terminated_ = true;
        QMutexLocker lock(&frameLock_);
        error_ = error.what();
    } catch (...) {
        terminated_ = true;
        QMutexLocker lock(&frameLock_);
        error_ = "Unknown error in GIF painter";
    }
    Finish();
}

void TGIFPainter::Run()
{
    {
        TGIFImageList& frames = image_->Images();
        activeImage_ = 0;
        Fire(OnPaintStart);
        // Reset after OnPaintStart and set again by Publish, so OnPaintLoop fires only once a
        // frame has been shown.
        started_ = false;
        int loopsLeft = 1;
        int loopStart = 0;
        bool loopSeen = false;
        int delay = Asynchronous() ? 0 : 1;
        oldDisposal_ = 1;
        uint32_t lastTime = clock_->Now();
        int lag = 0;
        while ((loopsLeft != 0 || (options_ & kPaintLoopForever)) && !terminated_) {
            activeImage_ = loopStart;
            if (started_)
                Fire(OnPaintLoop);
            do {
                const int index = activeImage_;
                if (index < 0 || index >= frames.Count() || terminated_ || frames[index]->Empty())
                    break;
                WaitBeforeFrame(delay, lastTime, lag);
                if (terminated_)
                    break;
                Fire(OnPaintFrame);
                if (terminated_)
                    break;
                TGIFSubImage* frame = frames[index];
                disposal_ = 1;
                for (const auto& extension : frame->Extensions()) {
                    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get())) {
                        // Only the first loop extension counts, and later passes start at the
                        // frame that held it. Loops() of 2 gives two passes, because it is set
                        // during the first pass and counted down after each pass.
                        if (!loopSeen) {
                            loopSeen = true;
                            loopsLeft = loop->Loops();
                            // -1 is never counted down, so the painter loops until it is stopped.
                            if (Asynchronous() && (loopsLeft == 0 || (options_ & kPaintLoopForever)))
                                loopsLeft = -1;
                            loopStart = index;
                        }
                    } else if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(extension.get())) {
                        // The last graphic control extension in the list decides; frames without
                        // one use disposal 1.
                        disposal_ = gce->Disposal();
                    }
                }
                if (!terminated_)
                    ShowFrame(index, disposal_);
                oldDisposal_ = disposal_;
                if (terminated_)
                    break;
                delay = kDefaultDelay;
                if (const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension())
                    if (gce->Delay() != 0) {
                        // A zero delay means the default of 10 hundredths. Other delays are raised
                        // to at least 3 and, for synchronous painters, capped at 1000.
                        delay = std::max(gce->Delay(), kMinimumDelay);
                        if (!Asynchronous())
                            delay = std::min(delay, kMaximumSyncDelay);
                    }
                Fire(OnPaintFrameDone);
                if (terminated_)
                    break;
                // If a frame-done handler moved activeImage_, its choice is the next frame;
                // otherwise the following frame is shown.
                if (activeImage_ == index)
                    activeImage_ = index + 1;
            } while (options_ & kPaintAnimate);
            if (loopsLeft > 0)
                --loopsLeft;
            if (!((options_ & kPaintAnimate) && (options_ & kPaintLoop)))
                break;
        }
        activeImage_ = -1;
        Fire(OnPaintEnd);
    }
}

void TGIFPainter::Finish()
{
    activeImage_ = -1;
    {
        QMutexLocker lock(&frameLock_);
        ended_ = true;
        shownOrEnded_.wakeAll();
    }
    background_ = QImage();
    backup_ = QImage();
    frameBuffer_ = QImage();
    image_->PainterEnded(this);
}

} // namespace morvel::gifcodec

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
    SystemClock() { m_timer.start(); }
    uint32_t Now() override { return static_cast<uint32_t>(m_timer.elapsed()); }
    bool WaitForEvent(TGIFPainterEvent& event, int ms) override { return event.Wait(ms); }
    void Sleep(int ms) override { QThread::msleep(static_cast<unsigned long>(std::max(ms, 0))); }

private:
    QElapsedTimer m_timer;
};

int EffectiveDisposal(int disposal)
{
    // Values 4 to 7 have no settled meaning; they are shown like 1.
    return disposal >= 4 ? 1 : disposal;
}

}  // namespace

TGIFPainterClock& SystemPainterClock()
{
    static SystemClock clock;
    return clock;
}

void TGIFPainterEvent::Set()
{
    QMutexLocker lock(&m_lock);
    m_set = true;
    m_condition.wakeAll();
}

bool TGIFPainterEvent::IsSet()
{
    QMutexLocker lock(&m_lock);
    return m_set;
}

bool TGIFPainterEvent::Wait(int ms)
{
    QMutexLocker lock(&m_lock);
    if (!m_set)
        m_condition.wait(&m_lock, ms < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(ms));
    return m_set;
}

// ---- construction

TGIFPainter::TGIFPainter(TGIFPicture* image, QImage* target, const QRect& rect, uint16_t options, TGIFPainter** slot,
                         TGIFPainterClock* clock)
    : m_image(image),
      m_target(target),
      m_rect(rect),
      m_slot(slot),
      m_clock(clock ? clock : &SystemPainterClock()),
      m_options(options),
      m_speed(image->Settings().PlaybackSpeed)
{
    const int frames = image->Images().Count();
    if (frames <= 1)
        m_options &= static_cast<uint16_t>(~(kPaintAsync | kPaintAnimate));
    if ((m_options & kPaintAsync) && (m_options & kPaintAnimate) && frames > 1 && m_speed >= 0)
        m_event = std::make_unique<TGIFPainterEvent>();

    TGIFColorMap& global = image->GlobalColorMap();
    if (image->Settings().BackgroundColor.isValid())
        m_backgroundColor = image->Settings().BackgroundColor;
    else if (global.Count() == 0)
        m_backgroundColor = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::palette().color(QPalette::Base)
                                : QColor(Qt::white);
    else
        m_backgroundColor = QColor(global.ColorAt(image->Header().BackgroundColorIndex()));

    std::set<int> disposals;
    for (const auto& frame : image->Images())
        for (const auto& extension : frame->Extensions())
            if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(extension.get()))
                disposals.insert(gce->Disposal());
    if (m_options & kPaintClearOnLoop)
        disposals.insert(2);

    if (m_target && !m_target->isNull())
        m_screen = m_target->copy(m_rect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (m_screen.size() != m_rect.size()) {
        m_screen = QImage(m_rect.size(), QImage::Format_ARGB32_Premultiplied);
        m_screen.fill(Qt::transparent);
    }
    const bool restoreToBackground = disposals.count(2) > 0;
    const bool restoreToPrevious = disposals.count(3) > 0;
    if (restoreToBackground && (m_options & kPaintTransparent))
        m_background = m_screen.copy();
    if (restoreToBackground || restoreToPrevious) {
        m_backup = m_screen.copy();
        m_frameBuffer = QImage(m_rect.size(), QImage::Format_ARGB32_Premultiplied);
        m_frameBuffer.fill(m_backgroundColor);
    }
    connect(this, &TGIFPainter::FrameReady, this, &TGIFPainter::ApplyFrame, Qt::QueuedConnection);
}

TGIFPainter::~TGIFPainter()
{
    wait();
}

bool TGIFPainter::Asynchronous() const
{
    return m_options & kPaintAsync;
}

std::string TGIFPainter::ErrorMessage()
{
    QMutexLocker lock(&m_frameLock);
    return m_error;
}

void TGIFPainter::Resume(QThread::Priority priority)
{
    if (!isRunning() && !isFinished())
        start(priority);
}

void TGIFPainter::Stop()
{
    m_terminated = true;
    m_stopped = true;
    if (Asynchronous()) {
        if (m_event)
            m_event->Set();
        // A painter that never ran must still run to its end to leave the list.
        if (!isRunning() && !isFinished() && !m_ended)
            start(QThread::NormalPriority);
        else if (isRunning())
            setPriority(QThread::NormalPriority);
    }
}

void TGIFPainter::WaitUntilShownOrEnded()
{
    QMutexLocker lock(&m_frameLock);
    while (!m_started && !m_ended)
        m_shownOrEnded.wait(&m_frameLock);
}

// ---- showing frames

void TGIFPainter::Publish()
{
    {
        QMutexLocker lock(&m_frameLock);
        m_latest = m_screen;
        m_pending = true;
        m_started = true;
        m_shownOrEnded.wakeAll();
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
        QMutexLocker lock(&m_frameLock);
        if (!m_pending)
            return;
        frame = m_latest;
        m_pending = false;
    }
    if (m_stopped)
        return;
    if (!m_target || m_target->isNull() || !m_target->rect().contains(m_rect)) {
        if (m_options & kPaintValidateCanvas)
            m_terminated = true;
        return;
    }
    {
        QPainter canvas(m_target);
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(m_rect.topLeft(), frame);
    }
    m_image->ChangedFromPainter();
}

QRect TGIFPainter::ScaledFrameRect(int index) const
{
    const TGIFSubImage* frame = m_image->Images()[index];
    const int screenWidth = m_image->Width() > 0 ? m_image->Width() : frame->Left() + frame->Width();
    const int screenHeight = m_image->Height() > 0 ? m_image->Height() : frame->Top() + frame->Height();
    const int w = m_rect.width();
    const int h = m_rect.height();
    const int left = gifio::MulDiv(frame->Left(), w, screenWidth);
    const int top = gifio::MulDiv(frame->Top(), h, screenHeight);
    const int right = gifio::MulDiv(frame->Left() + frame->Width(), w, screenWidth);
    const int bottom = gifio::MulDiv(frame->Top() + frame->Height(), h, screenHeight);
    return QRect(left, top, right - left, bottom - top);
}

void TGIFPainter::ClearFrameArea(QImage& canvas, int index)
{
    const TGIFSubImage* frame = m_image->Images()[index];
    std::vector<QRect> areas;
    const int screenWidth = m_image->Width();
    const int screenHeight = m_image->Height();
    if ((m_options & kPaintTile) && frame->Width() < screenWidth && frame->Height() < screenHeight) {
        for (int y = 0; y < m_rect.height(); y += screenHeight)
            for (int x = 0; x < m_rect.width(); x += screenWidth)
                areas.emplace_back(x + frame->Left(), y + frame->Top(), frame->Width(), frame->Height());
    } else {
        areas.push_back(ScaledFrameRect(index));
    }
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& area : areas) {
        if ((m_options & kPaintTransparent) && !m_background.isNull())
            painter.drawImage(area.topLeft(), m_background, area);
        else
            painter.fillRect(area, m_backgroundColor);
    }
}

void TGIFPainter::DrawFrame(QImage& canvas, int index, bool clearFirst)
{
    if (clearFirst)
        ClearFrameArea(canvas, index);
    QPainter painter(&canvas);
    m_image->Images()[index]->Draw(painter, QRect(QPoint(0, 0), m_rect.size()), m_options & kPaintTile,
                                   m_options & kPaintTransparent);
}

void TGIFPainter::ShowFrame(int index, int disposal)
{
    const bool clearFirst = (m_options & kPaintClearOnLoop) && index == 0;
    if (!m_backup.isNull()) {
        switch (EffectiveDisposal(disposal)) {
        case 0:
        case 1:
            DrawFrame(m_backup, index, clearFirst);
            m_screen = m_backup;
            break;
        case 2:
            DrawFrame(m_backup, index, clearFirst);
            m_screen = m_backup;
            ClearFrameArea(m_backup, index);
            break;
        default:
            if (EffectiveDisposal(m_oldDisposal) <= 1) {
                DrawFrame(m_screen, index, clearFirst);
            } else {
                m_frameBuffer = m_backup.copy();
                DrawFrame(m_frameBuffer, index, clearFirst);
                m_screen = m_frameBuffer;
            }
            break;
        }
    } else {
        DrawFrame(m_screen, index, clearFirst);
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
    m_image->Images()[m_activeImage]->Bitmap();
    int wait;
    if (m_speed < 1) {
        wait = Asynchronous() ? -1 : 12000;
    } else {
        const uint32_t now = m_clock->Now();
        const int elapsed = static_cast<int>(now - (lastTime + static_cast<uint32_t>(lag)));
        const std::optional<int> scaled = gifio::TryMulDiv(int64_t(delay) * kMsPerHundredth - elapsed / 2, 100, m_speed);
        wait = scaled.value_or(12000);
        lag = scaled ? wait : 0;
    }
    lastTime = m_clock->Now();
    if (Asynchronous()) {
        if (m_event && (wait > 0 || m_speed == 0)) {
            if (m_clock->WaitForEvent(*m_event, m_speed == 0 ? -1 : wait)) {
                lag = 0;
                lastTime = m_clock->Now();
            }
        }
        return;
    }
    for (int remaining = std::max(wait, 1); remaining > 0 && !m_terminated;) {
        const int step = std::min(100, remaining);
        m_clock->Sleep(step);
        remaining -= step;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents();
    }
}

void TGIFPainter::Execute()
{
    try {
        if (!m_terminated)
            Run();
    } catch (const std::exception& error) {
        m_terminated = true;
        QMutexLocker lock(&m_frameLock);
        m_error = error.what();
    } catch (...) {
        m_terminated = true;
        QMutexLocker lock(&m_frameLock);
        m_error = "Unknown error in GIF painter";
    }
    Finish();
}

void TGIFPainter::Run()
{
    {
        TGIFImageList& frames = m_image->Images();
        m_activeImage = 0;
        Fire(OnPaintStart);
        m_started = false;
        int loopsLeft = 1;
        int loopStart = 0;
        bool loopSeen = false;
        int delay = Asynchronous() ? 0 : 1;
        m_oldDisposal = 1;
        uint32_t lastTime = m_clock->Now();
        int lag = 0;
        while ((loopsLeft != 0 || (m_options & kPaintLoopForever)) && !m_terminated) {
            m_activeImage = loopStart;
            if (m_started)
                Fire(OnPaintLoop);
            do {
                const int index = m_activeImage;
                if (index < 0 || index >= frames.Count() || m_terminated || frames[index]->Empty())
                    break;
                WaitBeforeFrame(delay, lastTime, lag);
                if (m_terminated)
                    break;
                Fire(OnPaintFrame);
                if (m_terminated)
                    break;
                TGIFSubImage* frame = frames[index];
                m_disposal = 1;
                for (const auto& extension : frame->Extensions()) {
                    if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get())) {
                        if (!loopSeen) {
                            loopSeen = true;
                            loopsLeft = loop->Loops();
                            if (Asynchronous() && (loopsLeft == 0 || (m_options & kPaintLoopForever)))
                                loopsLeft = -1;
                            loopStart = index;
                        }
                    } else if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(extension.get())) {
                        m_disposal = gce->Disposal();
                    }
                }
                if (!m_terminated)
                    ShowFrame(index, m_disposal);
                m_oldDisposal = m_disposal;
                if (m_terminated)
                    break;
                delay = kDefaultDelay;
                if (const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension())
                    if (gce->Delay() != 0) {
                        delay = std::max(gce->Delay(), kMinimumDelay);
                        if (!Asynchronous())
                            delay = std::min(delay, kMaximumSyncDelay);
                    }
                Fire(OnPaintFrameDone);
                if (m_terminated)
                    break;
                if (m_activeImage == index)
                    m_activeImage = index + 1;
            } while (m_options & kPaintAnimate);
            if (loopsLeft > 0)
                --loopsLeft;
            if (!((m_options & kPaintAnimate) && (m_options & kPaintLoop)))
                break;
        }
        m_activeImage = -1;
        Fire(OnPaintEnd);
    }
}

void TGIFPainter::Finish()
{
    m_activeImage = -1;
    {
        QMutexLocker lock(&m_frameLock);
        m_ended = true;
        m_shownOrEnded.wakeAll();
    }
    m_background = QImage();
    m_backup = QImage();
    m_frameBuffer = QImage();
    m_image->PainterEnded(this);
}

}  // namespace morvel::gifcodec

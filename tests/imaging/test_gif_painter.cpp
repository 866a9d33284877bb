// Animation painters: delays, loops, disposal, driven by a clock of our own.

#include "gif_builder.h"

#include "imaging/gif/gif_painter.h"

#include <QMutexLocker>
#include <gtest/gtest.h>

#include <atomic>

namespace morvel::gifcodec::test {
namespace {

// Time passes only when the painter waits.
class FakeClock : public TGIFPainterClock {
public:
    uint32_t Now() override { return now_; }
    // A negative time blocks on the real event with no time-out. Otherwise the wait is only
    // recorded and the clock advanced, and the event's current state is returned without blocking.
    bool WaitForEvent(TGIFPainterEvent& event, int ms) override
    {
        if (ms < 0)
            return event.Wait(-1);
        Record(ms);
        return event.IsSet();
    }
    void Sleep(int ms) override { Record(ms); }
    std::vector<int> Waits()
    {
        // The painter thread records waits, so the list is copied under the lock.
        QMutexLocker lock(&lock_);
        return waits_;
    }

private:
    void Record(int ms)
    {
        QMutexLocker lock(&lock_);
        waits_.push_back(ms);
        now_ += static_cast<uint32_t>(ms);
    }
    // Atomic because Now is read without the lock from the painter thread.
    std::atomic<uint32_t> now_{5000};
    QMutex lock_;
    std::vector<int> waits_;
};

struct FrameShape {
    // Frame left edge, width, colour index, delay in hundredths, and disposal method.
    int left, width, color, delay, disposal;
};

// A picture 4 x 1 with a 4-colour table (0 black, 1 red, 2 green, 3 blue),
// an optional looping block in frame loopFrame.
std::unique_ptr<TGIFPicture> Animation(const std::vector<FrameShape>& frames, int loops = -1, int loopFrame = 0)
{
    QByteArray file = Bytes({'G', 'I', 'F', '8', '9', 'a', 4, 0, 1, 0, 0x91, 0, 0});
    file += Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameShape& f = frames[i];
        if (loops >= 0 && int(i) == loopFrame)
            file += Looping("NETSCAPE2.0", loops);
        // The disposal method goes into bits 2 to 4 of the graphic control block's packed byte, as
        // GIF89a lays it out.
        file += GraphicControl(f.disposal << 2, f.delay, 0);
        file += Frame(f.left, 0, f.width, 1, std::vector<uint8_t>(f.width, uint8_t(f.color)));
    }
    file += ";";
    Loaded loaded = LoadBytes(file);
    // The built bytes must load with no error.
    EXPECT_EQ(loaded.error, "");
    return std::move(loaded.picture);
}

struct PlayRecord {
    std::vector<int> shown; // frame index per OnPaintFrame
    int loops = 0;
    std::vector<int> waits;
    std::vector<QImage> targets; // the target after each frame
};

// Plays the picture on a 4 x 1 target; stops after maxFrames frames.
PlayRecord Play(TGIFPicture& picture, uint16_t options, size_t maxFrames = 100)
{
    FakeClock clock;
    // The clock is installed before the painter starts, so every wait goes through it; it is
    // removed again at the end.
    picture.SetPainterClock(&clock);
    QImage target(4, 1, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    auto run = std::make_shared<PlayRecord>();
    // The callbacks share the record through a shared_ptr.
    picture.OnPaintFrame = [run](TGIFPainter* p) { run->shown.push_back(p->ActiveImage()); };
    picture.OnPaintLoop = [run](TGIFPainter*) { ++run->loops; };
    // Only synchronous painters copy the target here. Play stops the painter once maxFrames frames
    // have been shown.
    picture.OnPaintFrameDone = [run, &target, maxFrames](TGIFPainter* p) {
        if (!p->Asynchronous())
            run->targets.push_back(target.copy());
        if (run->shown.size() >= maxFrames)
            p->Stop();
    };
    TGIFPainter* slot = nullptr;
    // StartPainter fills the slot with the painter, and the slot is cleared again when the painter
    // ends. A null result means nothing is left to run.
    TGIFPainter* painter = picture.StartPainter(&target, target.rect(), options, &slot);
    if (painter) {
        EXPECT_EQ(slot, painter);
        // Resume starts the painter thread, and wait blocks until it finishes.
        painter->Resume(QThread::NormalPriority);
        painter->wait();
    }
    picture.StopAllPainters();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(picture.PainterCount(), 0);
    picture.SetPainterClock(nullptr);
    run->waits = clock.Waits();
    return *run;
}

constexpr uint16_t kAsyncLoop = kPaintAsync | kPaintAnimate | kPaintLoop;
constexpr uint16_t kSyncLoop = kPaintAnimate | kPaintLoop;

TEST(GifPainter, FrameDelaysAtNormalAndDoubleSpeed)
{
    // Delay 0 plays as 10 hundredths (120 ms), 1 as 3 (36 ms), 25 as 300 ms.
    auto picture = Animation({{0, 4, 1, 0, 1}, {0, 4, 2, 1, 1}, {0, 4, 3, 25, 1}, {0, 4, 1, 0, 1}}, 1);
    // At normal speed one hundredth lasts 12 ms (120 / 10, 36 / 3, 300 / 25). Speed 200 halves
    // every wait.
    EXPECT_EQ(Play(*picture, kAsyncLoop).waits, (std::vector<int>{120, 36, 300}));
    picture->Settings().PlaybackSpeed = 200;
    EXPECT_EQ(Play(*picture, kAsyncLoop).waits, (std::vector<int>{60, 18, 150}));
}

TEST(GifPainter, SynchronousPainterSleepsInSteps)
{
    // A synchronous painter waits before its first frame too, caps delays
    // at 1000 hundredths and sleeps at most 100 ms at a time.
    auto picture = Animation({{0, 4, 1, 2000, 1}, {0, 4, 2, 0, 1}}, 1);
    const std::vector<int> waits = Play(*picture, kSyncLoop).waits;
    ASSERT_FALSE(waits.empty());
    // The rest of the waits cover frame 0's delay, capped at 1000 hundredths, which is 1000 x 12 =
    // 12000 ms, in steps of at most 100 ms.
    EXPECT_EQ(waits.front(), 12);
    int total = 0;
    for (size_t i = 1; i < waits.size(); ++i) {
        EXPECT_LE(waits[i], 100);
        total += waits[i];
    }
    EXPECT_EQ(total, 12000);
}

struct LoopCase {
    const char* why;
    int loops; // -1: no looping block
    int loopFrame;
    uint16_t options;
    std::vector<int> shown;
};

TEST(GifPainter, LoopCounts)
{
    // Each frame has a delay of 5. The endless pattern is cut off because Play stops after
    // endless.size() frames.
    const std::vector<FrameShape> frames = {{0, 4, 1, 5, 1}, {0, 4, 2, 5, 1}, {0, 4, 3, 5, 1}};
    const std::vector<int> endless = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    // clang-format off
    const LoopCase cases[] = {
        {"loop count 3 plays three passes",          3, 0, kAsyncLoop, {0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {"loop count 0 loops for ever (async)",      0, 0, kAsyncLoop, endless},
        {"loop count 0 plays once (sync)",           0, 0, kSyncLoop,  {0, 1, 2}},
        {"no looping block plays once",             -1, 0, kAsyncLoop, {0, 1, 2}},
        {"no block but loop for ever",              -1, 0, kAsyncLoop | kPaintLoopForever, endless},
        {"frames before the block only once",        2, 1, kAsyncLoop, {0, 1, 2, 1, 2}},
        {"without loop bit one pass",                3, 0, kPaintAsync | kPaintAnimate, {0, 1, 2}},
        {"without animate bit the first frame",      3, 0, kPaintAsync | kPaintLoop, {0}},
    };
    // clang-format on
    for (const LoopCase& c : cases) {
        // With the looping block in frame 1 and a count of 2, frame 0 plays once, and then frames
        // 1 and 2 make two passes.
        auto picture = Animation(frames, c.loops, c.loopFrame);
        const PlayRecord run = Play(*picture, c.options, endless.size());
        EXPECT_EQ(run.shown, c.shown) << c.why;
    }
}

TEST(GifPainter, OneFrameImageIsDrawnOnceWithoutEvent)
{
    auto picture = Animation({{0, 4, 1, 5, 1}}, 0);
    FakeClock clock;
    picture->SetPainterClock(&clock);
    QImage target(4, 1, QImage::Format_ARGB32_Premultiplied);
    TGIFPainter* slot = nullptr;
    int frames = 0;
    picture->OnPaintFrame = [&frames](TGIFPainter* p) {
        EXPECT_FALSE(p->HasEvent());
        EXPECT_FALSE(p->Asynchronous());
        ++frames;
    };
    // A one-frame picture is drawn at once inside StartPainter, with no thread and no event, and
    // the call returns null.
    EXPECT_EQ(picture->StartPainter(&target, target.rect(), kAsyncLoop | kPaintLoopForever, &slot), nullptr);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 0, 0));
    picture->SetPainterClock(nullptr);
}

// Indices 0 to 3 match the file's colour table; index 4 is the grey the disposal test sets as
// background.
QRgb C(int index)
{
    // clang-format off
    static const QRgb kColors[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
    // clang-format on
    return kColors[index];
}

// Reads the target's only row, one colour per column.
std::vector<QRgb> Row(const QImage& image)
{
    std::vector<QRgb> row;
    for (int x = 0; x < image.width(); ++x)
        row.push_back(image.pixel(x, 0));
    return row;
}

TEST(GifPainter, DisposalRestoresBackgroundAndPrevious)
{
    // Background colour 4 (a dark grey) stands for "restore to background".
    struct Case {
        const char* why;
        std::vector<FrameShape> frames;
        std::vector<std::vector<QRgb>> rows;
    };
    // clang-format off
    const Case cases[] = {
        {"disposal 2 clears the frame's area",
         {{0, 4, 1, 5, 2}, {2, 2, 3, 5, 1}},
         {{C(1), C(1), C(1), C(1)}, {C(4), C(4), C(3), C(3)}}},
        {"disposal 3 restores what was before the frame",
         {{0, 4, 1, 5, 1}, {0, 2, 2, 5, 3}, {3, 1, 3, 5, 1}},
         {{C(1), C(1), C(1), C(1)}, {C(2), C(2), C(1), C(1)}, {C(1), C(1), C(1), C(3)}}},
        {"disposal 3 after disposal 2",
         {{0, 4, 1, 5, 2}, {0, 2, 2, 5, 3}, {3, 1, 3, 5, 1}},
         {{C(1), C(1), C(1), C(1)}, {C(2), C(2), C(4), C(4)}, {C(4), C(4), C(4), C(3)}}},
        {"disposal 1 keeps every frame",
         {{0, 4, 1, 5, 1}, {1, 1, 2, 5, 1}, {2, 1, 3, 5, 1}},
         {{C(1), C(1), C(1), C(1)}, {C(1), C(2), C(1), C(1)}, {C(1), C(2), C(3), C(1)}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        auto picture = Animation(c.frames, 1);
        picture->Settings().BackgroundColor = QColor(C(4));
        const PlayRecord run = Play(*picture, kSyncLoop);
        // A synchronous painter stores one target copy per frame shown.
        ASSERT_EQ(run.targets.size(), c.rows.size()) << c.why;
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(Row(run.targets[i]), c.rows[i]) << c.why << ", frame " << i;
    }
}

TEST(GifPainter, StoppingAnEndlessPainterEndsIt)
{
    auto picture = Animation({{0, 4, 1, 5, 1}, {0, 4, 2, 5, 1}}, 0);
    QImage target(4, 1, QImage::Format_ARGB32_Premultiplied);
    picture->Settings().PlaybackSpeed = 0; // waits without time-out until stopped
    TGIFPainter* slot = nullptr;
    // Speed 0 makes the painter block on its event with no time-out.
    TGIFPainter* painter = picture->StartPainter(&target, target.rect(), kAsyncLoop, &slot);
    ASSERT_NE(painter, nullptr);
    painter->Resume(QThread::NormalPriority);
    // This waits until the painter is actually running before it is stopped.
    painter->WaitUntilShownOrEnded();
    EXPECT_EQ(picture->PainterCount(), 1);
    // Stopping must wake the blocked painter and end it, which clears the slot.
    picture->StopAllPainters();
    EXPECT_EQ(picture->PainterCount(), 0);
    EXPECT_EQ(slot, nullptr);
}

} // namespace
} // namespace morvel::gifcodec::test

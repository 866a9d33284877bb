// Animated pictures in the image pane, their painter driven by a clock that
// moves only when the test says so.
#include "tests/app/view_fixture.h"

#include "imaging/gif/gif_extensions.h"
#include "imaging/gif/gif_painter.h"
#include "imaging/gif/gif_picture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>

namespace morvel::test {
namespace {

using namespace gifcodec;

// Each wait of the painter lasts until the test lets one pass, or until the
// painter is stopped.
class StepClock : public TGIFPainterClock {
public:
    // Now reads the counter without taking the lock, which is why now_ is atomic: WaitForEvent and
    // Sleep move it from the painter's thread while the test reads it.
    uint32_t Now() override { return now_; }
    // Records the wait asked for, then polls the painter's event in 2 ms slices. A signalled event
    // returns true at once. Otherwise one permit from Pass is spent, the clock moves by the ms
    // asked for (a negative wait counts as 0) and false is returned, as a timeout would. With no
    // permit and no event, it never returns.
    bool WaitForEvent(TGIFPainterEvent& event, int ms) override
    {
        {
            QMutexLocker lock(&lock_);
            // The list is appended under the lock because the test reads it from its own thread
            // through Waits.
            waits_.push_back(ms);
        }
        for (;;) {
            if (event.Wait(2))
                return true;
            QMutexLocker lock(&lock_);
            if (permits_ > 0) {
                --permits_;
                // For example, a first wait of 120 ms moves the clock from 1000 to 1120.
                now_ += static_cast<uint32_t>(std::max(ms, 0));
                return false;
            }
        }
    }
    // Sleep never blocks; it only moves the clock forward.
    void Sleep(int ms) override { now_ += static_cast<uint32_t>(std::max(ms, 0)); }

    // Each call lets one wait end as a timeout. Permits add up if Pass is called before the
    // painter waits.
    void Pass()
    {
        QMutexLocker lock(&lock_);
        ++permits_;
    }
    // Returns a copy taken under the lock, so the test can compare it while the painter keeps
    // appending.
    std::vector<int> Waits()
    {
        QMutexLocker lock(&lock_);
        return waits_;
    }

private:
    std::atomic<uint32_t> now_{1000};
    QMutex lock_;
    // Guarded by lock_ and spent one per wait that times out.
    int permits_ = 0;
    std::vector<int> waits_;
};

struct Frame {
    QRgb color;
    // The tests expect this value to become a wait of 12 ms per hundredth on the clock.
    int delay; // hundredths
};

// A picture of 16 x 12 whose frames each fill it with one colour; loops < 0
// writes no looping block.
void writeAnimation(const std::string& fileName, const std::vector<Frame>& frames, int loops)
{
    TGIFPicture picture;
    for (const Frame& f : frames) {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(f.color);
        const int index = picture.AddFrame(image);
        TGIFSubImage* frame = picture.Images()[index];
        // Only the first frame gets the looping block. A loop count of 0 is written as it is, and
        // the first test expects it to repeat for ever.
        if (index == 0 && loops >= 0) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
            loop->SetLoops(loops);
            frame->Extensions().Add(std::move(loop));
        }
        auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
        control->SetDelay(f.delay);
        control->SetDisposal(1);
        frame->Extensions().Add(std::move(control));
    }
    picture.SaveToFile(QString::fromStdString(fileName));
}

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

class PictureAnimation : public ViewFixture {
protected:
    StepClock clock;

    void SetUp() override
    {
        ViewFixture::SetUp();
        // Installed before any file is viewed, so the painter started by ViewFile waits on this
        // clock.
        form->Core().Picture().SetAnimationClock(&clock);
    }

    // Reads the centre of the unzoomed 16 x 12 frame and masks off the alpha byte, so the value
    // compares equal with the masked qRgb constants.
    QRgb shown() const { return form->Core().Picture().Original().pixel(8, 6) & 0xFFFFFF; }
    QRgb zoomedCentre() const
    {
        const QImage& zoomed = form->Core().Picture().Zoomed();
        return zoomed.pixel(zoomed.width() / 2, zoomed.height() / 2) & 0xFFFFFF;
    }

    // Frames arrive through the event loop; true once the condition holds.
    template <typename Condition>
    bool settle(Condition condition)
    {
        // Polls the event loop in 5 ms slices for up to 10 s. The last check reports the condition
        // itself, so an expired limit yields false.
        const QDeadlineTimer limit(10000);
        while (!condition() && !limit.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return condition();
    }

    // Lets one painter wait time out, then waits until the pane shows the next frame's colour.
    void pass(QRgb expected)
    {
        clock.Pass();
        ASSERT_TRUE(settle([&] { return shown() == (expected & 0xFFFFFF); }));
    }
};

TEST_F(PictureAnimation, FramesFollowTheFileDelaysAndStopWhenAnotherFileIsShown)
{
    writeAnimation(plain("fire.gif"), {{kRed, 10}, {kGreen, 20}, {kBlue, 30}}, 0);
    form->Options().ZoomInToFit = true;
    form->ViewFile(plain("fire.gif"));
    ASSERT_TRUE(form->Core().Picture().Animating());
    // Waiting for the first recorded wait makes sure the painter is parked on the clock before the
    // first Pass.
    ASSERT_TRUE(settle([&] { return clock.Waits().size() == 1; }));
    EXPECT_EQ(shown(), kRed & 0xFFFFFF);

    pass(kGreen);
    pass(kBlue);
    pass(kRed); // a loop count of 0 plays for ever
    // After the third pass red is shown again and its own 120 ms wait is the fourth one recorded.
    ASSERT_TRUE(settle([&] { return clock.Waits().size() == 4; }));
    // 12 ms per hundredth, each frame's own delay after it.
    EXPECT_EQ(clock.Waits(), (std::vector<int>{120, 240, 360, 120}));
    // The frames are zoomed to the window as a still picture is.
    ASSERT_TRUE(waitForZoom());
    EXPECT_GT(form->Core().Picture().Zoomed().width(), 16);
    EXPECT_EQ(zoomedCentre(), kRed & 0xFFFFFF);

    // Viewing another file stops the painter. A permit given afterwards lets no new wait through,
    // so the count stays at 4 and the still picture replaces the frames.
    form->ViewFile(plain("pic.jpg"));
    EXPECT_FALSE(form->Core().Picture().Animating());
    clock.Pass();
    QApplication::processEvents();
    EXPECT_EQ(clock.Waits().size(), 4u);
    EXPECT_EQ(form->Core().Picture().Original().size(), QSize(64, 48));
    EXPECT_EQ(form->Core().Picture().Original().pixel(8, 6) & 0xFFFFFF, qRgb(200, 40, 40) & 0xFFFFFF);
}

TEST_F(PictureAnimation, WithoutALoopingBlockThePictureShowsOnceAndKeepsItsLastFrame)
{
    // Passing -1 writes no looping block. The first frame's 5 hundredths give the single 60 ms
    // wait.
    writeAnimation(plain("once.gif"), {{kRed, 5}, {kBlue, 5}}, -1);
    form->ViewFile(plain("once.gif"));
    ASSERT_TRUE(settle([&] { return clock.Waits().size() == 1; }));
    pass(kBlue);
    // After the last frame the painter ends by itself without waiting out that frame's delay, so
    // only one wait is recorded.
    ASSERT_TRUE(settle([&] { return !form->Core().Picture().Animating(); }));
    EXPECT_EQ(clock.Waits(), (std::vector<int>{60}));
    EXPECT_EQ(shown(), kBlue & 0xFFFFFF);
}

TEST_F(PictureAnimation, ASingleFramePictureStartsNoPainter)
{
    // With one frame no painter starts, so the clock records no wait at all.
    writeAnimation(plain("still.gif"), {{kGreen, 10}}, 0);
    form->ViewFile(plain("still.gif"));
    EXPECT_FALSE(form->Core().Picture().Animating());
    EXPECT_EQ(shown(), kGreen & 0xFFFFFF);
    EXPECT_TRUE(clock.Waits().empty());
}

TEST_F(PictureAnimation, ClosingTheWindowStopsThePainter)
{
    writeAnimation(plain("fire.gif"), {{kRed, 10}, {kGreen, 10}}, 0);
    form->ViewFile(plain("fire.gif"));
    ASSERT_TRUE(settle([&] { return clock.Waits().size() == 1; }));
    form->close();
    // The painter is already stopped when close returns; no event processing is needed.
    EXPECT_FALSE(form->Core().Picture().Animating());
}

} // namespace
} // namespace morvel::test

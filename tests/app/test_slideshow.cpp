// The slideshow and the automatic scrolling without a window: which timer
// runs for the kind shown, and the steps and ticks they make.

#include "app/window/slideshow.h"

#include <gtest/gtest.h>

namespace morvel::test {
namespace {

// Checks TSlideshow without a window, through six callbacks the fixture hands it in the order
// kind, checked, step, scroll line, rows and mark. The callbacks read the fields kind, checked and
// rows, which tests change between calls, and record into steps, lines and mark. Switch chooses
// which of the slide and scroll timers runs. Step runs one step with the slide timer held off,
// Scroll moves the set number of rows, and Stop ends both timers.
class Slideshow : public ::testing::Test {
protected:
    TPaneKind kind = TPaneKind::Picture;
    bool checked = true;
    int rows = 3;
    int steps = 0;
    int lines = 0;
    QString mark;
    std::function<void()> onStep;
    // Each lambda captures this, so a change a test makes to kind, checked or rows is what the
    // next Switch, Step or Scroll sees. The step callback also runs onStep, which lets a test act
    // in the middle of a step.
    TSlideshow show{{[this] { return kind; }, [this] { return checked; },
                     [this] {
                         ++steps;
                         if (onStep)
                             onStep();
                     },
                     [this] { ++lines; }, [this] { return rows; }, [this](const QString& text) { mark = text; }}};

    void SetUp() override
    {
        // A wait of a minute keeps either timer from firing while a test runs, so only whether a
        // timer is active is seen, never a tick.
        show.SlideTimer().setInterval(60000);
        show.ScrollTimer().setInterval(60000);
    }
};

TEST_F(Slideshow, TheKindShownChoosesTheTimer)
{
    struct Case {
        TPaneKind kind;
        bool checked;
        int interval;
        bool slide;
        bool scroll;
        const char* mark;
        const char* why;
    };
    // clang-format off
    const Case cases[] = {
        {TPaneKind::Picture, true,  60000, true,  false, "*", "pictures step"},
        {TPaneKind::Text,    true,  60000, false, true,  "*", "texts scroll"},
        {TPaneKind::Rtf,     true,  60000, false, true,  "*", "rich texts scroll"},
        {TPaneKind::Html,    true,  60000, false, false, "*", "pages neither step nor scroll"},
        {TPaneKind::Picture, false, 60000, false, false, " ", "unchecked stops both"},
        {TPaneKind::Picture, true,  0,     false, false, "*", "a wait of 0 is off"},
        {TPaneKind::Text,    true,  0,     false, false, "*", "ticks of 0 are off"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Both timers run before each case, so a case expecting a timer off proves that Switch
        // stops it and does not merely leave it idle.
        show.SlideTimer().start();
        show.ScrollTimer().start();
        kind = c.kind;
        checked = c.checked;
        // An interval of 0 on an otherwise valid kind expects both timers off: Switch treats a
        // zero interval as off.
        show.SlideTimer().setInterval(c.interval);
        show.ScrollTimer().setInterval(c.interval);
        show.Switch();
        EXPECT_EQ(show.SlideTimer().isActive(), c.slide) << c.why;
        EXPECT_EQ(show.ScrollTimer().isActive(), c.scroll) << c.why;
        // The mark follows only the check: "*" whenever checked, " " when unchecked, whatever the
        // kind or the interval.
        EXPECT_EQ(mark, c.mark) << c.why;
    }
}

TEST_F(Slideshow, NoSecondStepStartsWhileOneRuns)
{
    show.Switch();
    bool runningDuringStep = true;
    // Records whether the slide timer was active at the moment the step callback ran.
    onStep = [&] { runningDuringStep = show.SlideTimer().isActive(); };
    // Step stops the slide timer before calling the step and starts it again afterwards, so one
    // step counts once and the timer runs after it.
    show.Step();
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(runningDuringStep) << "a step may ask for the password";
    EXPECT_TRUE(show.SlideTimer().isActive());
}

TEST_F(Slideshow, AStepThatLeavesThePicturesOrTheCheckEndsTheShow)
{
    show.Switch();
    // The step itself switches to a text, and Step, checking again after the step, leaves both
    // timers stopped.
    onStep = [this] { kind = TPaneKind::Text; };
    show.Step();
    EXPECT_FALSE(show.SlideTimer().isActive());
    EXPECT_FALSE(show.ScrollTimer().isActive());

    kind = TPaneKind::Picture;
    show.Switch();
    // Unchecking during the step ends the show the same way.
    onStep = [this] { checked = false; };
    show.Step();
    EXPECT_FALSE(show.SlideTimer().isActive());
}

TEST_F(Slideshow, ATickScrollsTheRowsSetAndStopStopsBoth)
{
    // One tick calls the line callback once for each row set: 3 rows give 3 lines, and 0 rows then
    // add none.
    show.Scroll();
    EXPECT_EQ(lines, 3);
    rows = 0;
    show.Scroll();
    EXPECT_EQ(lines, 3);

    show.SlideTimer().start();
    show.ScrollTimer().start();
    // Stop ends both timers whatever the kind shown.
    show.Stop();
    EXPECT_FALSE(show.SlideTimer().isActive());
    EXPECT_FALSE(show.ScrollTimer().isActive());
}

} // namespace
} // namespace morvel::test

// A release counts only for a key that went down in the window.
#include "components/base/key_down_tracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvel {
namespace {

// The Repeat events are auto-repeated key events; the loop below passes them on as the repeat flag
// of Pressed or Released.
enum class Event { Press, Release, RepeatPress, RepeatRelease, FocusLost };

struct Step {
    Event event;
    int key;
    // Checked only on Release and RepeatRelease steps; press and focus steps ignore it.
    bool counts; // expected result of a release
};

struct TrackerCase {
    const char* why;
    std::vector<Step> steps;
};

// Any two distinct ints serve as key codes; the tracker is given no other meaning for them.
constexpr int kEsc = 1;
constexpr int kSpace = 2;

// clang-format off
const TrackerCase kCases[] = {
    {"a key pressed and released here counts once",
     {{Event::Press, kEsc, false}, {Event::Release, kEsc, true}, {Event::Release, kEsc, false}}},
    {"a release without a press here is someone else's",
     {{Event::Release, kEsc, false}}},
    {"a key held while a dialog closed repeats into the window but went down there",
     {{Event::RepeatPress, kEsc, false}, {Event::RepeatRelease, kEsc, false}, {Event::RepeatPress, kEsc, false},
      {Event::Release, kEsc, false}}},
    {"a key held here stays down through its repeats",
     {{Event::Press, kSpace, false}, {Event::RepeatRelease, kSpace, false}, {Event::RepeatPress, kSpace, false},
      {Event::Release, kSpace, true}}},
    {"losing the focus forgets the keys down",
     {{Event::Press, kEsc, false}, {Event::FocusLost, 0, false}, {Event::Release, kEsc, false}}},
    {"two keys down are released in any order",
     {{Event::Press, kEsc, false}, {Event::Press, kSpace, false}, {Event::Release, kEsc, true},
      {Event::Release, kSpace, true}}},
    {"another key's release does not end the key down",
     {{Event::Press, kSpace, false}, {Event::Release, kEsc, false}, {Event::Release, kSpace, true}}},
};
// clang-format on

TEST(KeyDownTracker, AReleaseCountsOnlyForAKeyThatWentDownHere)
{
    // Each case uses a fresh tracker, so no key stays down from one case to the next. SCOPED_TRACE
    // names the case on failure.
    for (const TrackerCase& c : kCases) {
        SCOPED_TRACE(c.why);
        TKeyDownTracker keys;
        for (const Step& step : c.steps) {
            switch (step.event) {
            case Event::Press:
            case Event::RepeatPress:
                // One call serves both press kinds; the flag is true only for RepeatPress.
                keys.Pressed(step.key, step.event == Event::RepeatPress);
                break;
            case Event::Release:
            case Event::RepeatRelease:
                // Only releases return a result, and that result is compared with the step's
                // counts.
                EXPECT_EQ(keys.Released(step.key, step.event == Event::RepeatRelease), step.counts);
                break;
            case Event::FocusLost:
                // The key code carried by the FocusLost step is not used.
                keys.FocusLost();
                break;
            }
        }
    }
}

} // namespace
} // namespace morvel

/*
 * ViewerMilliseconds calls a replaceable function held in a function-local static. When that
 * function is empty, it reads the steady clock instead and truncates it to 32 bits.
 */
#include "htmlview/images/viewer_clock.h"

#include <chrono>

namespace morvel::htmlview {

namespace {

TViewerClock& ClockSlot()
{
    static TViewerClock clock;
    return clock;
}

} // namespace

uint32_t ViewerMilliseconds()
{
    if (const TViewerClock& clock = ClockSlot())
        return clock();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetViewerClock(TViewerClock clock)
{
    ClockSlot() = std::move(clock);
}

} // namespace morvel::htmlview

// The millisecond clock that times GIF animation; replaceable, so that
// animation can be stepped deterministically.
#pragma once

#include <cstdint>
#include <functional>

namespace morvel::htmlview {

using TViewerClock = std::function<uint32_t()>;

// Milliseconds of a monotonic clock; wraps like a 32-bit tick count.
uint32_t ViewerMilliseconds();
// An empty function restores the system clock.
void SetViewerClock(TViewerClock clock);

} // namespace morvel::htmlview

/*
 * Keeps the keys pressed in the window as a list without duplicates. Released reports and removes
 * only keys that Pressed put there, and auto-repeated events change nothing.
 */
#include "components/base/key_down_tracker.h"

#include <algorithm>

namespace morvel {

void TKeyDownTracker::Pressed(int key, bool autoRepeat)
{
    if (!autoRepeat && !IsDown(key))
        down_.push_back(key);
}

bool TKeyDownTracker::Released(int key, bool autoRepeat)
{
    if (autoRepeat)
        return false;
    const auto found = std::find(down_.begin(), down_.end(), key);
    if (found == down_.end())
        return false;
    down_.erase(found);
    return true;
}

bool TKeyDownTracker::IsDown(int key) const
{
    return std::find(down_.begin(), down_.end(), key) != down_.end();
}

} // namespace morvel

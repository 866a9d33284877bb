#pragma once
// Which keys went down in one window. A window that acts on key releases
// must not act on the release of a key that went down elsewhere: Escape
// pressed to close a dialog is released in the window below it, and a key
// held while a dialog closes repeats into that window too.

#include <vector>

namespace morvel {

class TKeyDownTracker {
public:
    // A key press delivered to the window. Repeats of a held key do not count
    // as going down: the key may have gone down in a window that has closed.
    void Pressed(int key, bool autoRepeat);
    // True for the release that ends a key that went down in the window; the
    // releases the system sends between repeats keep the key down.
    bool Released(int key, bool autoRepeat);
    // The window lost the focus: keys down now are released elsewhere.
    void FocusLost() { down_.clear(); }
    bool IsDown(int key) const;

private:
    std::vector<int> down_;
};

} // namespace morvel

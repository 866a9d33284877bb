#pragma once
// The settings of the viewer panes, one value: the options dialog shows and
// returns it, the settings file keeps it, the viewing core holds the one in
// use.

namespace morvel {

struct TViewOptions {
    bool AutoSize = false;
    bool StayInFront = false;
    bool ZoomInToFit = false;
    bool ZoomOutToFit = false;
    bool ShowImageName = true;
    bool ShowImageNextName = true;
    bool Clear2RowText = false;
    int SlideShowWait = 10;  // seconds
    int AutoScrollTicks = 5; // seconds
    int AutoScrollRows = 1;
    // Not in the options dialog: it hands them back as they came.
    int RetainPW = 10; // seconds
    int ResampleFilterIndex = 0;

    bool operator==(const TViewOptions&) const = default;
};

} // namespace morvel

#pragma once
// The window arithmetic of the form extension: keeping an aspect ratio while
// a border is dragged and snapping a moved window to the screen edges.
// Free of widgets, so tests drive it directly.

namespace morvel {

// Edge rectangle: right and bottom are exclusive, as the window system
// gives them.
struct TEdgeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The border being dragged.
enum TSizingEdge : int {
    wmszLeft = 1,
    wmszRight = 2,
    wmszTop = 3,
    wmszTopLeft = 4,
    wmszTopRight = 5,
    wmszBottom = 6,
    wmszBottomLeft = 7,
    wmszBottomRight = 8,
};

// Width over height; Width and Height set it, setting it sets them.
class TRatio {
public:
    bool Enabled = false;

    int Width() const { return width_; }
    int Height() const { return height_; }
    double AspectRatio() const { return aspect_; }
    void SetWidth(int width);
    void SetHeight(int height);
    // A different value x gives Width 100 and Height trunc(100 / x), 0 for 0.
    void SetAspectRatio(double ratio);

private:
    void recompute();

    int width_ = 0;
    int height_ = 0;
    double aspect_ = 0;
};

// Changes Rect in place for the dragged Edge so that width / height stays
// Ratio. False (nothing changed) for a ratio of 0 or an unknown edge.
bool ApplyAspectRatio(TEdgeRect& rect, int edge, double ratio);

struct TMargin {
    bool Enabled = false;
    int LeftMin = -5, RightMin = -5, TopMin = -5, BottomMin = -5;
    int LeftMax = 10, RightMax = 10, TopMax = 10, BottomMax = 10;
};

// Snaps the proposed Rect of a moved window of FormWidth x FormHeight to the
// edges of a ScreenWidth x ScreenHeight screen: an edge lying strictly
// between Min outside and Max inside snaps (with the margin enabled), and
// with AlwaysOnScreen an edge outside the screen comes back.
void SnapToScreenEdges(TEdgeRect& rect, int formWidth, int formHeight, int screenWidth, int screenHeight,
                       const TMargin& margin, bool alwaysOnScreen);

} // namespace morvel

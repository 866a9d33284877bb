#pragma once
// The arithmetic of the image pane: how a picture of W x H fits the window,
// where it sits, and the texts that describe it. Free of widgets, so tests
// drive it directly; the main window measures itself and follows the plan.

#include <string>
#include <string_view>

namespace morvel {

// Between the form's outer size and the picture area.
struct TPictureMargins {
    int width = 0;
    int height = 0;
};

// 9 x 47, 9 x 66 while the status bar shows, nothing in full screen.
TPictureMargins PictureMargins(bool statusVisible, bool fullScreen);

struct TZoomOptions {
    bool autoSize = false;
    bool zoomInToFit = false;
    bool zoomOutToFit = false;
};

struct TZoomRequest {
    int pictureWidth = 0; // the loaded picture
    int pictureHeight = 0;
    int formWidth = 0;
    int formHeight = 0;
    TPictureMargins margins;
    TZoomOptions options;
    bool maximized = false;
    int screenWidth = 0;
    int screenHeight = 0;
};

struct TZoomPlan {
    // Scale: resample the picture to zoomedWidth x zoomedHeight, which fits
    // the area. Otherwise the picture is shown at its own size.
    bool scale = false;
    // Scaling up: a failing filter falls back to the fast mode.
    bool enlarging = false;
    int zoomedWidth = 0;
    int zoomedHeight = 0;
    // AutoSize: the form takes this outer size (cut to the screen).
    bool resizeForm = false;
    int formWidth = 0;
    int formHeight = 0;
    // The picture area after any form resize, and the picture's place in it.
    int areaWidth = 0;
    int areaHeight = 0;
    int left = 0;
    int top = 0;
};

// The fit of W x H into AW x AH, in single precision as it always was:
// by height when AW / AH >= W / H, else by width, truncated toward zero. A
// side never becomes smaller than one pixel.
void FitSize(int width, int height, int areaWidth, int areaHeight, int& zoomedWidth, int& zoomedHeight);

TZoomPlan PlanZoom(const TZoomRequest& request);

// The place of a ZW x ZH picture in an AW x AH area: centred where it fits,
// else at 0.
void PicturePlace(int areaWidth, int areaHeight, int zoomedWidth, int zoomedHeight, int& left, int& top);

// "name WxH zoomed to  ZWxZH" for the pop-up menu's info item.
std::string ZoomInfoCaption(std::string_view fileName, int width, int height, int zoomedWidth, int zoomedHeight);
// "WxH( ZWxZH)" for status panel 1.
std::string ZoomStatusText(int width, int height, int zoomedWidth, int zoomedHeight);

// The file-name part of Path, cut to 30 characters and "..." when longer.
std::string NameLabelText(std::string_view path);

struct TNameLabelPlaces {
    int top = 0;
    int previousLeft = 0;
    int currentLeft = 0;
    int nextLeft = 0;
};

// The three name labels at the foot of the picture area.
TNameLabelPlaces PlaceNameLabels(int formWidth, int formHeight, bool statusVisible, int currentWidth, int nextWidth);

} // namespace morvel

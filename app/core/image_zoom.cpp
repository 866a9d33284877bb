/*
 * Works out the image pane's layout from plain numbers. The margins of frame and status bar set
 * the picture area. PlanZoom chooses between showing the picture at its own size, scaling it to
 * fit, or resizing the form to the picture, and FitSize does the scaling. PicturePlace centres the
 * result. Separate helpers build the caption and status texts and place the name labels under the
 * picture.
 */
#include "app/core/image_zoom.h"

#include "app/core/encrypted_names.h"
#include "components/base/file_utils.h"

#include <algorithm>
#include <cstdint>

namespace morvel {

namespace {

constexpr int kFrameWidth = 9;
constexpr int kFrameHeight = 47;
constexpr int kStatusBarHeight = 19;
constexpr int kLabelRise = 66; // from the form's foot to the labels' top
constexpr std::size_t kLabelMaxChars = 30;

// Pascal's div: toward zero.
int divTrunc(int a, int b)
{
    // C++ integer division already truncates toward zero, matching the Pascal operator.
    return a / b;
}

} // namespace

TPictureMargins PictureMargins(bool statusVisible, bool fullScreen)
{
    if (fullScreen)
        return {0, 0};
    return {kFrameWidth, kFrameHeight + (statusVisible ? kStatusBarHeight : 0)};
}

void FitSize(int width, int height, int areaWidth, int areaHeight, int& zoomedWidth, int& zoomedHeight)
{
    const float areaRatio = static_cast<float>(areaWidth) / static_cast<float>(areaHeight);
    const float pictureRatio = static_cast<float>(width) / static_cast<float>(height);
    // 800x600 into 400x400: area ratio 1 is below 1.333, so the fit is by width with factor 0.5,
    // giving 400x300.
    const float factor = areaRatio >= pictureRatio ? static_cast<float>(areaHeight) / static_cast<float>(height)
                                                   : static_cast<float>(areaWidth) / static_cast<float>(width);
    // A very wide or tall picture must keep a pixel to resample into.
    zoomedWidth = std::max(1, static_cast<int>(static_cast<float>(width) * factor));
    zoomedHeight = std::max(1, static_cast<int>(static_cast<float>(height) * factor));
}

TZoomPlan PlanZoom(const TZoomRequest& r)
{
    TZoomPlan plan;
    const int w = r.pictureWidth;
    const int h = r.pictureHeight;
    plan.zoomedWidth = w;
    plan.zoomedHeight = h;
    plan.areaWidth = r.formWidth - r.margins.width;
    plan.areaHeight = r.formHeight - r.margins.height;

    // An empty picture or a window without room has nothing to fit.
    const bool canFit = w > 0 && h > 0 && plan.areaWidth > 0 && plan.areaHeight > 0;
    if (!r.options.autoSize) {
        const bool larger = w > plan.areaWidth || h > plan.areaHeight;
        const bool exact = w == plan.areaWidth && h == plan.areaHeight;
        if (canFit && larger && r.options.zoomOutToFit) {
            plan.scale = true;
        } else if (canFit && !larger && !exact && r.options.zoomInToFit) {
            plan.scale = true;
            plan.enlarging = true;
        }
        if (plan.scale)
            FitSize(w, h, plan.areaWidth, plan.areaHeight, plan.zoomedWidth, plan.zoomedHeight);
    } else if (!r.maximized) {
        plan.resizeForm = true;
        // A picture of 2000x1000 with margins 9x47 on a 1920x1080 screen gives a 1920x1047 form
        // and a 1911x1000 area.
        plan.formWidth = std::min(w + r.margins.width, r.screenWidth);
        plan.formHeight = std::min(h + r.margins.height, r.screenHeight);
        plan.areaWidth = plan.formWidth - r.margins.width;
        plan.areaHeight = plan.formHeight - r.margins.height;
    }
    // A window sized to the picture can still be too small for it (the
    // screen, a maximised window): zoom out fits it to what shows.
    const bool roomAfter = plan.areaWidth > 0 && plan.areaHeight > 0;
    // In that case 2000 > 1911, and the fit is by width with factor 0.9555, giving 1911x955 after
    // truncation.
    if (r.options.autoSize && r.options.zoomOutToFit && w > 0 && h > 0 && roomAfter &&
        (w > plan.areaWidth || h > plan.areaHeight)) {
        plan.scale = true;
        FitSize(w, h, plan.areaWidth, plan.areaHeight, plan.zoomedWidth, plan.zoomedHeight);
    }

    PicturePlace(plan.areaWidth, plan.areaHeight, plan.zoomedWidth, plan.zoomedHeight, plan.left, plan.top);
    return plan;
}

void PicturePlace(int areaWidth, int areaHeight, int zoomedWidth, int zoomedHeight, int& left, int& top)
{
    // Leftover width rounds its odd pixel to the left side and leftover height to the bottom: an
    // area of 101 for a width of 100 gives left 1, for a height of 100 top 0.
    left = zoomedWidth < areaWidth + 1 ? divTrunc(areaWidth - zoomedWidth + 1, 2) : 0;
    top = zoomedHeight < areaHeight ? divTrunc(areaHeight - zoomedHeight, 2) : 0;
}

std::string ZoomInfoCaption(std::string_view fileName, int width, int height, int zoomedWidth, int zoomedHeight)
{
    return std::string(fileName) + " " + std::to_string(width) + "x" + std::to_string(height) + " zoomed to " + " " +
           std::to_string(zoomedWidth) + "x" + std::to_string(zoomedHeight);
}

std::string ZoomStatusText(int width, int height, int zoomedWidth, int zoomedHeight)
{
    return std::to_string(width) + "x" + std::to_string(height) + "(" + " " + std::to_string(zoomedWidth) + "x" +
           std::to_string(zoomedHeight) + ")";
}

std::string NameLabelText(std::string_view path)
{
    const std::string name = ExtractFileName(path);
    // Characters, not bytes: a UTF-8 sequence is never cut in two.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Bytes 10xxxxxx continue a UTF-8 character and are not counted.
        if ((static_cast<std::uint8_t>(name[i]) & 0xC0) == 0x80)
            continue;
        // Reached at the lead byte of the 31st character, so the cut falls before it; a name of
        // exactly 30 characters stays whole.
        if (chars == kLabelMaxChars)
            return name.substr(0, i) + "...";
        ++chars;
    }
    return name;
}

TNameLabelPlaces PlaceNameLabels(int formWidth, int formHeight, bool statusVisible, int currentWidth, int nextWidth)
{
    TNameLabelPlaces places;
    places.top = formHeight - kLabelRise - (statusVisible ? kStatusBarHeight : 0);
    places.previousLeft = 2;
    // Centres the current label: form 800, label 101 gives 400 - 50 = 350.
    places.currentLeft = divTrunc(formWidth, 2) - divTrunc(currentWidth, 2);
    places.nextLeft = formWidth - nextWidth - 10;
    return places;
}

} // namespace morvel

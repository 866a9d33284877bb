/*
 * Checks PlanZoom, which fits a picture into the part of the form that the margins leave, scaling
 * it down or up as the options allow and centring it. With auto-size, the form is instead sized to
 * the picture, capped at the screen. PictureMargins gives those margins, and FitSize does the
 * proportional fit. The texts that go with a zoom are checked too: the caption, the status text,
 * the shortened name label and where the name labels sit.
 */
#include "app/core/image_zoom.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {

// One fit case. The fields left to right are the picture size, the outer size of the form, whether
// the status bar shows, the options, and the expected scale, shown size and offsets.
struct ZoomCase {
    const char* why;
    int w, h;         // picture
    int formW, formH; // outer size of the form
    bool statusVisible;
    TZoomOptions options;
    bool scale;
    int zw, zh; // shown size
    int left, top;
};

// Every request uses a 1024 x 768 screen, and its margins come from the status-bar flag alone.
TZoomRequest request(const ZoomCase& c)
{
    TZoomRequest r;
    r.pictureWidth = c.w;
    r.pictureHeight = c.h;
    r.formWidth = c.formW;
    r.formHeight = c.formH;
    r.margins = PictureMargins(c.statusVisible, false);
    r.options = c.options;
    r.screenWidth = 1024;
    r.screenHeight = 768;
    return r;
}

// As the cases use them, the first flag turns on auto-size, the second zoom in and the third zoom
// out.
constexpr TZoomOptions kNone{false, false, false};
constexpr TZoomOptions kOut{false, false, true};
constexpr TZoomOptions kIn{false, true, false};
constexpr TZoomOptions kBoth{false, true, true};

// clang-format off
const ZoomCase kCases[] = {
    {"large picture shrinks to the area (status bar hidden: 400 x 300)",
     800, 600, 409, 347, false, kOut, true, 400, 300, 0, 0},
    {"the same window with the status bar leaves 400 x 281",
     800, 600, 409, 347, true, kOut, true, 374, 281, 13, 0},
    {"without zoom options a large picture shows whole at 0, 0",
     800, 600, 409, 347, false, kNone, false, 800, 600, 0, 0},
    {"zoom in alone does not shrink a large picture",
     800, 600, 409, 347, false, kIn, false, 800, 600, 0, 0},
    {"a small picture grows by width when the area is wider in proportion",
     200, 100, 409, 347, false, kIn, true, 400, 200, 0, 50},
    {"a small picture grows by height when the area is taller in proportion",
     100, 200, 409, 347, false, kBoth, true, 150, 300, 125, 0},
    {"zoom out alone leaves a small picture centred at its size",
     200, 100, 409, 347, false, kOut, false, 200, 100, 100, 100},
    {"centring rounds the odd pixel to the right",
     201, 101, 409, 347, false, kNone, false, 201, 101, 100, 99},
    {"a picture that fits exactly is left alone",
     400, 300, 409, 347, false, kBoth, false, 400, 300, 0, 0},
    {"only one side larger still counts as larger",
     300, 301, 409, 347, false, kOut, true, 299, 300, 51, 0},
    {"a line of a picture keeps one pixel of height",
     10000, 1, 409, 347, false, kOut, true, 400, 1, 0, 149},
    {"an empty picture divides nothing",
     0, 0, 409, 347, false, kBoth, false, 0, 0, 200, 150},
    {"a window without room scales nothing",
     800, 600, 5, 20, false, kBoth, false, 800, 600, 0, 0},
};
// clang-format on

} // namespace

// The area is the form less its margins: 409 x 347 less 9 x 47 leaves 400 x 300, or 400 x 281 with
// the status bar. In that area, 800 x 600 fits by height at 374 x 281, with left (400 - 374) / 2 =
// 13. Odd halves land with left rounded up and top rounded down: 201 x 101 gives left 100 and top
// 99. Without auto-size, resizeForm stays false.
TEST(ImageZoom, PlansTheFit)
{
    for (const ZoomCase& c : kCases) {
        SCOPED_TRACE(c.why);
        const TZoomPlan plan = PlanZoom(request(c));
        EXPECT_EQ(plan.scale, c.scale);
        EXPECT_EQ(plan.zoomedWidth, c.zw);
        EXPECT_EQ(plan.zoomedHeight, c.zh);
        EXPECT_EQ(plan.left, c.left);
        EXPECT_EQ(plan.top, c.top);
        EXPECT_FALSE(plan.resizeForm);
    }
}

TEST(ImageZoom, EnlargingIsMarkedForTheFallbackFilter)
{
    // Case 4 grows 200 x 100 to 400 x 200, so it is enlarging; case 0 shrinks, so it is not.
    EXPECT_TRUE(PlanZoom(request(kCases[4])).enlarging);
    EXPECT_FALSE(PlanZoom(request(kCases[0])).enlarging);
}

TEST(ImageZoom, MarginsOfTheForm)
{
    // The status bar adds 19 to the height, from 47 to 66. With the second flag set, both margins
    // are 0.
    EXPECT_EQ(PictureMargins(false, false).width, 9);
    EXPECT_EQ(PictureMargins(false, false).height, 47);
    EXPECT_EQ(PictureMargins(true, false).height, 66);
    EXPECT_EQ(PictureMargins(true, true).width, 0);
    EXPECT_EQ(PictureMargins(true, true).height, 0);
}

TEST(ImageZoom, AutoSizeFitsTheFormToThePictureWithinTheScreen)
{
    // With auto-size, the form becomes the picture plus its margins: 300 + 9 = 309 wide and 200 +
    // 66 = 266 high. A larger picture makes the form the screen's 1024 x 768, and a maximised
    // window is never resized.
    ZoomCase c{"", 300, 200, 409, 347, true, {true, true, true}, false, 300, 200, 0, 0};
    TZoomPlan plan = PlanZoom(request(c));
    EXPECT_TRUE(plan.resizeForm);
    EXPECT_FALSE(plan.scale);
    EXPECT_EQ(plan.formWidth, 309);
    EXPECT_EQ(plan.formHeight, 266);
    EXPECT_EQ(plan.left, 0);
    EXPECT_EQ(plan.top, 0);

    c.w = 2000;
    c.h = 1000;
    plan = PlanZoom(request(c));
    EXPECT_EQ(plan.formWidth, 1024);
    EXPECT_EQ(plan.formHeight, 768);

    TZoomRequest maximized = request(c);
    maximized.maximized = true;
    EXPECT_FALSE(PlanZoom(maximized).resizeForm);
}

TEST(ImageZoom, AutoSizeWithZoomOutFitsAPictureLargerThanTheScreen)
{
    // 1015 x 702 is the 1024 x 768 screen less the 9 x 66 margins, so 2000 x 1000 fits by width to
    // 1015 x 507.5, which is cut to 507. Whenever the plan scales, the shown size must stay within
    // the area.
    struct Case {
        const char* why;
        TZoomOptions options;
        bool maximized;
        bool scale;
        int zw, zh;
    };
    // The screen leaves 1015 x 702 for the picture; a maximised 409 x 347
    // window 400 x 281.
    // clang-format off
    const Case cases[] = {
        {"zoom out fits it to the area the screen leaves", {true, false, true}, false, true, 1015, 507},
        {"zoom out fits it to a maximised window", {true, false, true}, true, true, 400, 200},
        {"without zoom out it shows whole, to be scrolled", {true, true, false}, false, false, 2000, 1000},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TZoomRequest r = request({"", 2000, 1000, 409, 347, true, c.options, false, 0, 0, 0, 0});
        r.maximized = c.maximized;
        const TZoomPlan plan = PlanZoom(r);
        EXPECT_EQ(plan.scale, c.scale);
        EXPECT_EQ(plan.zoomedWidth, c.zw);
        EXPECT_EQ(plan.zoomedHeight, c.zh);
        EXPECT_FALSE(plan.enlarging);
        if (plan.scale) {
            EXPECT_LE(plan.zoomedWidth, plan.areaWidth);
            EXPECT_LE(plan.zoomedHeight, plan.areaHeight);
        }
    }
}

TEST(ImageZoom, FitIsSinglePrecision)
{
    // Cases where double precision would truncate to the other side.
    int zw = 0;
    int zh = 0;
    // FitSize writes into its two int references. The expected sizes pin the arithmetic: 29 x 580
    // into 400 x 300 must give a width of 14, not the 15 that the exact ratio would give.
    FitSize(22, 55, 400, 300, zw, zh);
    EXPECT_EQ(zw, 120);
    EXPECT_EQ(zh, 300);
    FitSize(29, 580, 400, 300, zw, zh);
    EXPECT_EQ(zw, 14);
    EXPECT_EQ(zh, 300);
}

TEST(ImageZoom, Texts)
{
    // The double space in the caption and the space after the bracket are part of the expected
    // texts.
    EXPECT_EQ(ZoomInfoCaption("a.cpg", 800, 600, 400, 300), "a.cpg 800x600 zoomed to  400x300");
    EXPECT_EQ(ZoomStatusText(800, 600, 400, 300), "800x600( 400x300)");
}

TEST(ImageZoom, NameLabelTexts)
{
    // The label is the part after the last "/", and it keeps at most 30 characters; a longer name
    // is cut to 30 with "..." added. Characters are counted, not bytes, so 30 two-byte UTF-8
    // letters are left whole.
    EXPECT_EQ(NameLabelText("/pics/holiday.jpg"), "holiday.jpg");
    EXPECT_EQ(NameLabelText(""), "");
    EXPECT_EQ(NameLabelText("/p/" + std::string(30, 'a')), std::string(30, 'a'));
    EXPECT_EQ(NameLabelText("/p/" + std::string(31, 'a')), std::string(30, 'a') + "...");
    // Thirty characters of two bytes each are not cut.
    std::string umlauts;
    for (int i = 0; i < 30; ++i)
        umlauts += "\xC3\xA4";
    EXPECT_EQ(NameLabelText(umlauts), umlauts);
    EXPECT_EQ(NameLabelText(umlauts + "x"), umlauts + "...");
}

TEST(ImageZoom, NameLabelsSitAtTheFootOfThePicture)
{
    // The current label is centred on half the first size less half its own width, 60 / 2 = 30;
    // for 61 it is also 30. The next label sits 10 from the right edge, less its width of 80. The
    // flag puts the labels 85 rather than 66 above the bottom.
    TNameLabelPlaces places = PlaceNameLabels(512, 583, true, 60, 80);
    EXPECT_EQ(places.top, 583 - 85);
    EXPECT_EQ(places.previousLeft, 2);
    EXPECT_EQ(places.currentLeft, 256 - 30);
    EXPECT_EQ(places.nextLeft, 512 - 80 - 10);
    places = PlaceNameLabels(512, 583, false, 61, 80);
    EXPECT_EQ(places.top, 583 - 66);
    EXPECT_EQ(places.currentLeft, 256 - 30);
}

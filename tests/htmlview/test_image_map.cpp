/*
 * Tests client-side image maps. Each AddArea call turns an attribute list into a hit region paired
 * with a URL target, and MapHit returns the result of the first area, in the order added, that
 * contains the point. Rectangles and circles include their boundary, polygons fill by winding, and
 * areas with too few coordinates are dropped. ParseMapCoords turns the coordinate text into
 * integers.
 */
#include "htmlview/images/image_map.h"

#include <gtest/gtest.h>

using namespace morvel::htmlview;

namespace {

// Builds an attribute list from symbol and text pairs, kept in the order given.
TAttributeList Area(std::initializer_list<std::pair<TAttrSymbol, std::string>> attributes)
{
    TAttributeList list;
    for (const auto& [symbol, text] : attributes) {
        auto attribute = std::make_unique<TAttribute>();
        attribute->AttrSymbol = symbol;
        attribute->AttrText = text;
        list.Add(std::move(attribute));
    }
    return list;
}

// A point to test, whether it should hit, and the URL expected when it does.
struct Probe {
    int X, Y;
    bool Hit;
    const char* Url;
};

void ExpectHits(const TMapItem& map, std::initializer_list<Probe> probes)
{
    for (const Probe& p : probes) {
        TUrlTarget target;
        EXPECT_EQ(map.MapHit(p.X, p.Y, target), p.Hit) << p.X << "," << p.Y;
        // The URL is checked only for expected hits.
        if (p.Hit) {
            EXPECT_EQ(target.LinkUrl(), p.Url) << p.X << "," << p.Y;
        }
    }
}

} // namespace

TEST(ImageMap, RectangleIncludesItsRightAndBottomCoordinates)
{
    TMapItem map;
    // Both corners, 10,20 and 30,40, are inside, so the rectangle spans 21 by 21 points, and one
    // step outside any edge misses.
    map.AddArea(Area({{ShapeSy, "RECT"}, {CoordsSy, "10,20,30,40"}, {HrefSy, "r.htm"}, {TargetSy, "main"}}));
    ExpectHits(map, {
                        {10, 20, true, "r.htm"},
                        {30, 40, true, "r.htm"},
                        {30, 20, true, "r.htm"},
                        {9, 20, false, ""},
                        {31, 40, false, ""},
                        {30, 41, false, ""},
                        {10, 19, false, ""},
                    });
    TUrlTarget target;
    // A hit also fills the target frame from the TARGET attribute.
    ASSERT_TRUE(map.MapHit(15, 25, target));
    EXPECT_EQ(target.LinkTarget(), "main");
}

TEST(ImageMap, CircleOfRadiusFiveCoversFiveToFifteen)
{
    TMapItem map;
    map.AddArea(Area({{ShapeSy, "circle"}, {CoordsSy, "10, 10, 5"}, {HrefSy, "c.htm"}}));
    // A point hits when its distance from the centre is at most the radius, boundary included:
    // 13,13 is 3*3 + 3*3 = 18, within 25, while 14,14 is 16 + 16 = 32, past 25.
    ExpectHits(map, {
                        {10, 10, true, "c.htm"},
                        {5, 10, true, "c.htm"},
                        {15, 10, true, "c.htm"},
                        {10, 5, true, "c.htm"},
                        {10, 15, true, "c.htm"},
                        {4, 10, false, ""},
                        {16, 10, false, ""},
                        {10, 4, false, ""},
                        {10, 16, false, ""},
                        {5, 5, false, ""},
                        {15, 15, false, ""}, // corners of the box lie outside
                        {13, 13, true, "c.htm"},
                        {14, 14, false, ""},
                    });
}

TEST(ImageMap, PolygonFillsByWinding)
{
    // A pentagram drawn in one stroke: its centre is wound twice, so it lies
    // inside (an even-odd fill would leave it out).
    TMapItem map;
    map.AddArea(Area({{ShapeSy, "polygon"}, {CoordsSy, "50 0 79 90 2 35 97 35 21 90"}, {HrefSy, "star.htm"}}));
    // The top point lies in a tip that is wound once, so it is inside under either fill rule.
    ExpectHits(map, {
                        {50, 45, true, "star.htm"}, // the centre
                        {50, 10, true, "star.htm"}, // the top point
                        {5, 5, false, ""},
                        {50, 95, false, ""},
                    });
}

TEST(ImageMap, AreasWithTooFewValuesAreDropped)
{
    struct Case {
        const char* Shape;
        const char* Coords;
        bool Kept;
    };
    // clang-format off
    const Case cases[] = {
        {"rect", "1,2,3", false}, {"rect", "1,2,3,4", true}, {"", "1,2,3,4", true},
        {"circ", "1,2", false}, {"circ", "1,2,3", true},
        {"poly", "1,2,3,4,5", false}, {"poly", "0,0,9,0,0,9", true}, {"poly", "0,0,9,0,0,9,7", true},
        {"anything", "1,2,3,4", true},  // any other shape is a rectangle
    };
    // clang-format on
    for (const Case& c : cases) {
        TMapItem map;
        map.AddArea(Area({{ShapeSy, c.Shape}, {CoordsSy, c.Coords}, {HrefSy, "x"}}));
        EXPECT_EQ(map.AreaRegions.size(), c.Kept ? 1u : 0u) << c.Shape << " " << c.Coords;
        // Regions and targets are stored side by side, so a dropped area leaves neither.
        EXPECT_EQ(map.AreaTargetList.size(), map.AreaRegions.size());
    }
}

TEST(ImageMap, FirstAreaDecidesEvenWithoutUrl)
{
    TMapItem map;
    // NOHREF wins over the HREF on the same area.
    map.AddArea(Area({{CoordsSy, "0,0,9,9"}, {HrefSy, "a.htm"}, {NoHrefSy, ""}}));
    map.AddArea(Area({{CoordsSy, "0,0,19,19"}, {HrefSy, "b.htm"}}));
    // The first area covers 5,5 but has NOHREF, so that point misses even though the second area
    // covers it too; 15,15 lies only in the second.
    ExpectHits(map, {{5, 5, false, ""}, {15, 15, true, "b.htm"}, {25, 25, false, ""}});
}

TEST(ImageMap, CoordinateLists)
{
    struct Case {
        const char* Text;
        std::vector<int> Values;
    };
    // Commas and whitespace both separate values, an empty field gives 0, a sign is accepted, and
    // a value followed by letters gives 0.
    const Case cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}}, {" 1, 2 ,3  4 ", {1, 2, 3, 4}},
        {"1,x,3", {1, 0, 3}}, // not an integer: 0
        {"1,,3", {1, 0, 3}},       {"+5,-6", {5, -6}},
        {"7px,8", {0, 8}},         {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseMapCoords(c.Text), c.Values) << c.Text;
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += std::to_string(i) + ",";
    // Four hundred values are cut to 301, so one list never yields more than 301 coordinates.
    EXPECT_EQ(ParseMapCoords(many).size(), 301u);
}

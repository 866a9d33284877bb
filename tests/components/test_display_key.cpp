// The key of a display names one display however $DISPLAY spells it, and
// tells apart the displays the X libraries reach apart.
#include "components/base/display_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvel::test {
namespace {

struct TSpelling {
    const char* display;
    const char* wayland;
    const char* sameAs; // the display it must share its key with
    const char* why;
};

TEST(DisplayKey, OneDisplayHoweverItIsSpelt)
{
    const std::vector<TSpelling> cases = {
        {":0.0", "", ":0", "the screen is part of the display"},
        {":0.1", "", ":0", "every screen of a display"},
        {"unix:0", "", ":0", "\"unix\" is the local server"},
        {"unix/:0", "", ":0", "a protocol of \"unix\" as well"},
        {":00", "", ":0", "the number, not its digits"},
        {"LocalHost:10.0", "", "localhost:10", "host names ignore case"},
        {"tcp/localhost:10", "", "localhost:10", "a protocol does not make another host"},
        {":0", "wayland-1", ":0", "an X display where there is one"},
    };
    for (const TSpelling& c : cases)
        EXPECT_EQ(DisplayKeyOf(c.display, c.wayland), DisplayKeyOf(c.sameAs, "")) << c.why;
}

TEST(DisplayKey, DisplaysReachedApartHaveKeysApart)
{
    // A forwarded display ("localhost:10") is not the local server ":10".
    const std::vector<std::pair<const char*, const char*>> displays = {
        {":0", ""},        {":1", ""},        {":10", ""}, {"localhost:10", ""},    {"other:0", ""}, {"other:1", ""},
        {"", "wayland-0"}, {"", "wayland-1"}, {"", ""},    {"/tmp/launch/x:0", ""},
    };
    for (std::size_t i = 0; i < displays.size(); ++i)
        for (std::size_t j = i + 1; j < displays.size(); ++j)
            EXPECT_NE(DisplayKeyOf(displays[i].first, displays[i].second),
                      DisplayKeyOf(displays[j].first, displays[j].second))
                << displays[i].first << displays[i].second << " and " << displays[j].first << displays[j].second;
}

// The key becomes part of file names in the runtime folder.
TEST(DisplayKey, FitsInAFileName)
{
    const std::vector<std::string> displays = {"../../../x:0", "a/b/c:0",  ":0\n", std::string(300, 'h') + ":1",
                                               "[::1]:0",      "nonsense", ":",    ":x"};
    for (const std::string& display : displays) {
        const std::string key = DisplayKeyOf(display, "");
        EXPECT_FALSE(key.empty()) << display;
        EXPECT_LE(key.size(), 40u) << display;
        EXPECT_EQ(key.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz.-_"), std::string::npos) << key;
    }
}

} // namespace
} // namespace morvel::test

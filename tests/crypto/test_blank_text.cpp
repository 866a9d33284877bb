// The one blank trimmer: class names and descriptions, challenges, page
// attributes and links, and the settings file with blanks of its own.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "crypto/blank_text.h"

namespace morvel {
namespace {

// A blank test for TrimBlanks' second argument: only the space counts as blank here, so tabs
// around the text are kept as text.
constexpr bool SpaceOnly(char c)
{
    return c == ' ';
}

TEST(BlankText, TrimBlanks)
{
    struct Case {
        std::string_view in;
        std::string_view out;
        const char* why;
    };
    using namespace std::string_view_literals;
    // The cases mark both edges: every byte from 0 to the space is trimmed, while '!', DEL and
    // 0xA0 are kept; the zero-byte case needs the sv literal, because a plain literal would end at
    // its first zero byte and give an empty view.
    const Case cases[] = {
        {"", "", "nothing stays nothing"},
        {"   ", "", "all blanks leave nothing"},
        {"a", "a", "no blanks: as it was"},
        {" \t a b \r\n", "a b", "blanks inside stay"},
        {"\x01x\x1F", "x", "control characters are blanks"},
        {"\0x\0"sv, "x", "so is the zero byte"},
        {"\xA0x\xA0", "\xA0x\xA0", "bytes above 127 are text"},
        {"\x7Fx", "\x7Fx", "DEL is no blank"},
        {"!x!", "!x!", "the first character above the space is text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimBlanks(c.in), c.out) << c.why;
}

TEST(BlankText, AFormatNamesItsOwnBlanks)
{
    EXPECT_EQ(TrimBlanks(" \tx\t ", SpaceOnly), "\tx\t");
    EXPECT_EQ(TrimBlanks("   ", SpaceOnly), "");
}

TEST(BlankText, TheResultViewsTheText)
{
    const std::string text = "  key  ";
    // The trimmed result is a view into Text itself, two bytes past its start, so it stays usable
    // only while Text lives.
    const std::string_view trimmed = TrimBlanks(text);
    EXPECT_EQ(trimmed.data(), text.data() + 2);
    EXPECT_EQ(trimmed.size(), 3u);
}

} // namespace
} // namespace morvel

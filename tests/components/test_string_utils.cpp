/*
 * Table-driven tests for the string helpers: LastPos, SplitToStrings, MatchWildcard,
 * ShortenPathToWidth and HexDigitValue. Each case row carries its inputs and the expected result,
 * and a failure streams the inputs so the failing row can be told apart. Path shortening is
 * measured with a width function that counts one unit per byte, so the widths in its cases equal
 * string lengths in bytes.
 */
#include "components/base/path_shorten.h"
#include "components/base/string_utils.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace morvel {
namespace {

TEST(LastPos, FindsTheLastOccurrence)
{
    struct Case {
        const char* subStr;
        const char* s;
        int expected;
    };
    // Positions are 1-based: the last '/' of "/a/b" is its third character, and the last backslash
    // in "C:\a\b" is its fifth; 0 means not found.
    const Case cases[] = {
        {"/", "/a/b", 3},                        // the last separator
        {"\\", "C:\\a\\b", 5}, {"x", "/a/b", 0}, // absent
        {"aa", "aaa", 2},                        // occurrences may overlap
        {"", "abc", 0},                          // nothing to look for
        {"abc", "ab", 0},                        // longer than the text
        {"ab", "ab", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastPos(c.subStr, c.s), c.expected) << c.subStr << " in " << c.s;
}

TEST(SplitToStrings, Pieces)
{
    using List = std::vector<std::string>;
    struct Case {
        const char* s;
        const char* separator;
        bool allowEmpty;
        List expected;
    };
    const Case cases[] = {
        {"a;;b;", ";", true, {"a", "", "b"}}, // no empty piece after the last separator
        {"a;;b;", ";", false, {"a", "b"}},
        {";a", ";", true, {"", "a"}},
        {"", ";", true, {}},
        {"abc", ";", true, {"abc"}},
        {"a--b--c", "--", false, {"a", "b", "c"}}, // a longer separator
        {"a;b", "", true, {"a;b"}},                // nothing to split at
    };
    for (const Case& c : cases) {
        // The list starts with a stray entry, so each case also proves that SplitToStrings clears
        // it.
        List list{"left over"};
        SplitToStrings(c.s, c.separator, list, c.allowEmpty);
        EXPECT_EQ(list, c.expected) << c.s << " at " << c.separator;
    }
}

TEST(MatchWildcard, Patterns)
{
    struct Case {
        const char* pattern;
        const char* s;
        int start;
        bool expected;
    };
    // start counts from 1: "bc" matches "abc" from position 2, and start 4, past the three
    // characters, leaves an empty text that the empty pattern matches.
    const Case cases[] = {
        {"*", "", 1, true},
        {"*", "anything", 1, true},
        {"?", "", 1, false},
        {"a?c", "abc", 1, true},
        {"a?c", "ac", 1, false},
        {"*.jpg", "x.jpg", 1, true},
        {"*.jpg", "x.JPG", 1, false}, // case counts
        {"*ab", "aab", 1, true},      // retry after a failed match
        {"a*b*c", "axbxbxc", 1, true},
        {"a*b*c", "axbxbx", 1, false},
        {"*/sub?/", "/t/sub1/", 1, true},
        {"bc", "abc", 2, true}, // from the second character
        {"", "abc", 4, true},   // start past the text leaves nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcard(c.pattern, c.s, c.start), c.expected) << c.pattern << " ~ " << c.s;
}

TEST(ShortenPathToWidth, KeepsTheNameAndShortensTheMiddle)
{
    const TextWidthFunc oneEach = [](const std::string& text) { return static_cast<int>(text.size()); };
    struct Case {
        const char* path;
        int width;
        const char* expected;
    };
    // With one unit per byte, "/home" (5) + "..." (3) + "/picture.jpg" (12) = 20 and
    // ".../picture.jpg" is 15; at 10 the name keeps its last seven bytes, and at 2 the result is
    // "..." although that is wider than asked.
    const Case cases[] = {
        {"/home/user/photos/picture.jpg", 40, "/home/user/photos/picture.jpg"}, // fits
        {"/home/user/photos/picture.jpg", 20, "/home.../picture.jpg"},
        {"/home/user/photos/picture.jpg", 15, ".../picture.jpg"},
        {"/home/user/photos/picture.jpg", 10, "...ure.jpg"}, // the name itself gives way last
        {"/home/user/photos/picture.jpg", 2, "..."},
        {"/\xC3\xA4\xC3\xA4\xC3\xA4/x.jpg", 11, "/.../x.jpg"}, // never cut inside a character
    };
    // The last path holds three two-byte characters, 13 bytes in all; "/.../x.jpg" is 10, and
    // keeping one whole character would make 12, past 11, so none is kept.
    for (const Case& c : cases)
        EXPECT_EQ(ShortenPathToWidth(c.path, oneEach, c.width), c.expected) << c.path << " in " << c.width;
}

TEST(StringUtils, HexDigitValueTakesBothCasesAndNothingElse)
{
    const std::string digits = "0123456789abcdef";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i)) << digits[i];
        EXPECT_EQ(HexDigitValue(static_cast<char>(std::toupper(digits[i]))), static_cast<int>(i)) << digits[i];
    }
    // '/' and ':' sit either side of the digits and '@' and '`' just before 'A' and 'a', so an
    // off-by-one range check would accept them; '\xC3' is a byte above 127, negative where char is
    // signed.
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'})
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

} // namespace
} // namespace morvel

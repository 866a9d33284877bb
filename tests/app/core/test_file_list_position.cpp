/*
 * Checks ListPosition, which gives the one-based "n/total" text for the current name and the names
 * just before and after it. Stepping past either end wraps round. A list of one names no
 * neighbours, and a name that is not in the list, or an empty list, gives empty text.
 */
#include "app/core/file_list_position.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

// The expected answers for one current name in one list; previous and next are empty where there
// is no other file.
struct PositionCase {
    std::vector<std::string> list;
    const char* current;
    const char* text;
    const char* previous;
    const char* next;
    const char* why;
};

// clang-format off
const PositionCase kCases[] = {
    {{"a", "b", "c"}, "a", "1/3", "c", "b", "the first: Previous goes round to the last"},
    {{"a", "b", "c"}, "b", "2/3", "a", "c", "in the middle"},
    {{"a", "b", "c"}, "c", "3/3", "b", "a", "the last: Next goes round to the first"},
    {{"a", "b"},      "a", "1/2", "b", "b", "two files: the other is both"},
    {{"a"},           "a", "1/1", "",  "",  "alone: no side names"},
    {{"a", "b"},      "x", "",    "",  "",  "not in the list: no position"},
    {{},              "x", "",    "",  "",  "before the list is filled"},
};
// clang-format on

TEST(FileListPosition, CountsFromOneAndNamesTheNeighbours)
{
    for (const PositionCase& c : kCases) {
        SCOPED_TRACE(c.why);
        const TListPosition position = ListPosition(c.list, c.current);
        EXPECT_EQ(position.text, c.text);
        EXPECT_EQ(position.previous, c.previous);
        EXPECT_EQ(position.next, c.next);
    }
}

} // namespace
} // namespace morvel

#include "htmlview/base/link_helpers.h"

#include <gtest/gtest.h>

using namespace morvel::htmlview;

TEST(LinkHelpers, UrlToDosName)
{
    struct Case {
        const char* Url;
        const char* Name;
    };
    // clang-format off
    const Case cases[] = {
        {"my%20page.htm", "my page.htm"},
        {"%20a.htm", "%20a.htm"},                   // not at the first character
        {"a%2x%20b.htm", "a%2x%20b.htm"},           // decoding stops at a pair that is not hex
        {"a%20b%zz%20c", "a b%zz%20c"},
        {"a%25%32%30", "a%20"},                     // decoded bytes are not decoded again
        {"file:///home/u/page.htm", "/home/u/page.htm"},
        {"FILE://docs/page.htm", "docs/page.htm"},
        {"x%", "x%"},
        {"dir/file.htm", "dir/file.htm"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(UrlToDosName(c.Url), c.Name) << c.Url;
}

TEST(LinkHelpers, AddServerRoot)
{
    EXPECT_EQ(AddServerRoot("/img/a.gif", "/srv/site"), "/srv/site/img/a.gif");
    EXPECT_EQ(AddServerRoot("img/a.gif", "/srv/site"), "img/a.gif");
    EXPECT_EQ(AddServerRoot("/img/a.gif", ""), "/img/a.gif");
}

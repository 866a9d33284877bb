// The parser's events of a viewed page, without a viewer: what goes on to
// the application and what waits for the viewer to take it.
#include "htmlview/parse/viewer_parser_events.h"
#include "test_events.h"

#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

TEST(ViewerParserEvents, MetaRefreshWaitsOnlyWhileHandled)
{
    // Each case gives the http-equiv name, the content, the delay and address expected afterwards,
    // and Why, which names the case when a check fails.
    const struct {
        const char* HttpEq;
        const char* Content;
        int Delay;
        const char* Url;
        const char* Why;
    } cases[] = {
        {"Refresh", "5; URL=next.html", 5, "next.html", "the delay and the place, any case"},
        {"refresh", "0", 1, "", "no delay waits a second"},
        {"refresh", " 3 ;url=a.htm", 3, "a.htm", "blanks around the delay"},
        {"refresh", "x; url=a.htm", 0, "", "a delay that is no number is none"},
        {"expires", "5", 0, "", "other META elements refresh nothing"},
    };
    // Every Meta call reaches the application's Meta handler, even for a non-refresh element. The
    // delay and address are kept only when the content starts with a number.
    for (const auto& c : cases) {
        TTestEvents events;
        std::vector<std::string> metas;
        events.Meta = [&metas](const std::string& httpEq, const std::string&, const std::string&) {
            metas.push_back(httpEq);
        };
        // An empty handler is enough. Its presence alone makes the parser keep the refresh, as the
        // check without one at the end shows.
        events.MetaRefresh = [](int, const std::string&) {};
        // The parser is given a function that returns the events, not the events themselves.
        TViewerParserEvents parser([&events]() -> TViewerEvents& { return events; });
        parser.Meta(c.HttpEq, "", c.Content);
        EXPECT_EQ(metas, std::vector<std::string>{c.HttpEq}) << c.Why;
        EXPECT_EQ(parser.RefreshDelay(), c.Delay) << c.Why;
        EXPECT_EQ(parser.RefreshUrl(), c.Url) << c.Why;
    }

    // No MetaRefresh handler is set here, so a valid refresh still leaves the delay at 0.
    TTestEvents unhandled;
    TViewerParserEvents parser([&unhandled]() -> TViewerEvents& { return unhandled; });
    parser.Meta("refresh", "", "5; url=x");
    EXPECT_EQ(parser.RefreshDelay(), 0) << "without a refresh handler nothing waits";
}

// A take returns a margin and resets it to -1, so a second take sees it unset. Passing -1 to
// SetMargins leaves that margin unset, and ForgetMargins drops both.
TEST(ViewerParserEvents, MarginsAreTakenOnce)
{
    TTestEvents events;
    TViewerParserEvents parser([&events]() -> TViewerEvents& { return events; });
    // -1 means unset, and a new parser has neither margin.
    EXPECT_EQ(parser.TakeMarginWidth(), -1);
    parser.SetMargins(7, -1);
    EXPECT_EQ(parser.TakeMarginWidth(), 7);
    EXPECT_EQ(parser.TakeMarginWidth(), -1);
    EXPECT_EQ(parser.TakeMarginHeight(), -1) << "a margin not given stays unset";
    parser.SetMargins(3, 4);
    parser.ForgetMargins();
    EXPECT_EQ(parser.TakeMarginWidth(), -1);
    EXPECT_EQ(parser.TakeMarginHeight(), -1);
}

} // namespace
} // namespace morvel::htmlview::testing

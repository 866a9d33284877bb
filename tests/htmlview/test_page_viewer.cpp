// The viewer control: loading, batches, images, anchors, history, visited
// links, link expansion and META refresh.
#include "viewer_fixture.h"

#include "fixed_metrics_host.h"
#include "htmlview/images/image_cache.h"
#include "htmlview/images/memory_stream.h"
#include "htmlview/layout/section.h"

#include <QThread>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// RecordHost makes the fixture record what the viewer reports to the host. ProcessingNotices
// therefore holds the processing flags in the order they were sent: first true as loading starts,
// last false when it ends.
TEST(PageViewer, LoadsAPageAndReportsProcessing)
{
    TViewerFixture f;
    f.RecordHost();
    const std::string page = f.Write("a.htm", "<title>Hello</title><p>Some text");
    f.Viewer->OpenHtmlFile(page);
    EXPECT_EQ(f.Viewer->CurrentFile(), page);
    EXPECT_EQ(f.Viewer->DocumentTitle(), "Hello");
    EXPECT_GT(f.Viewer->DocumentHeight(), 0);
    EXPECT_FALSE(f.Viewer->Processing());
    ASSERT_FALSE(f.ProcessingNotices.empty());
    EXPECT_TRUE(f.ProcessingNotices.front());
    EXPECT_FALSE(f.ProcessingNotices.back());
}

// A missing file throws EInOutError with the path in its message. The page already shown stays
// current, and the viewer is not left processing.
TEST(PageViewer, MissingFileChangesNothing)
{
    TViewerFixture f;
    const std::string page = f.Write("a.htm", "x");
    f.Viewer->OpenHtmlFile(page);
    try {
        f.Viewer->OpenHtmlFile(f.Path("missing.htm"));
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(std::string(error.what()), "Can't locate file: " + f.Path("missing.htm"));
    }
    EXPECT_EQ(f.Viewer->CurrentFile(), page);
    EXPECT_FALSE(f.Viewer->Processing());
}

// With the default batch size the whole file is parsed in one go. There is a single suspension,
// and each partial layout taken has no sections in it.
TEST(PageViewer, WholeFileAsOneBatchShowsNothingBeforeTheEnd)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", LongPage(200)));
    EXPECT_EQ(f.Viewer->LastLoadSuspendCount(), 1);
    for (int sections : f.Viewer->PartialLayoutSections())
        EXPECT_EQ(sections, 0);
}

// With ParseBatch at 1000, a 5000-character page is read in 5000 / 1000 = 5 batches, hence 5
// suspensions and 5 partial layouts.
TEST(PageViewer, BatchesOf1000Over5000CharactersSuspendFiveTimes)
{
    TViewerFixture f;
    // LongPage(600) is cut to exactly 5000 characters. The ASSERT catches a LongPage too short to
    // reach that length.
    std::string page = LongPage(600).substr(0, 5000);
    ASSERT_EQ(page.size(), 5000u);
    f.Viewer->ParseBatch = 1000;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", page));
    EXPECT_EQ(f.Viewer->LastLoadSuspendCount(), 5);
    // Each partial layout shows the sections completed so far: more each time.
    const std::vector<int>& layouts = f.Viewer->PartialLayoutSections();
    ASSERT_EQ(layouts.size(), 5u);
    EXPECT_EQ(layouts.front(), 0);
    // One batch of 1000 characters is still under 1024 bytes, so the early layouts may have
    // nothing to show.
    EXPECT_EQ(layouts[1], 0) << "the encoding is chosen once the page's first 1024 bytes are there";
    for (size_t i = 2; i < layouts.size(); ++i)
        EXPECT_GT(layouts[i], layouts[i - 1]);
    // The finished document has more sections than the last partial layout, so the final batch
    // still adds sections.
    EXPECT_GT(f.Viewer->Document().Count(), layouts.back());
}

TEST(PageViewer, PlainTextPage)
{
    TViewerFixture f;
    // A text page is not parsed as HTML: the tags stay as literal text in the first section. The
    // test pins the section count at 3 for this input.
    f.Viewer->OpenTextFile(f.Write("a.txt", "<b>one</b>\ntwo\n"));
    EXPECT_EQ(f.Viewer->PageKind(), pkText);
    EXPECT_EQ(f.Viewer->Document().Count(), 3);
    auto* first = dynamic_cast<TSection*>(f.Viewer->Document().Items(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Buff, "<b>one</b>");
}

TEST(PageViewer, AnchorAfterHashPositionsThePage)
{
    TViewerFixture f;
    const std::string page = f.Write("a.htm", LongPage(100) + "<a name=End>end</a>" + LongPage(30));
    // The anchor is named "End" but is reached by "#end", so anchor lookup ignores case. Position
    // is measured in the viewer's own units.
    f.Viewer->OpenHtmlFile(page + "#end");
    EXPECT_GT(f.Viewer->Position(), 1000);
    const int atAnchor = f.Viewer->Position();
    // An unknown anchor on a new file leaves the page at the top.
    const std::string other = f.Write("b.htm", LongPage(100));
    f.Viewer->OpenHtmlFile(other + "#nothing");
    // An unknown anchor on a different file leaves the new page at the top.
    EXPECT_EQ(f.Viewer->Position(), 0);
    f.Viewer->OpenHtmlFile(page + "#END");
    EXPECT_EQ(f.Viewer->Position(), atAnchor);
    // The visited list keeps the name as it was asked for, "#END", not the anchor's own spelling.
    EXPECT_EQ(f.Viewer->VisitedList().front(), page + "#END");
}

TEST(PageViewer, ReloadKeepsThePositionAnotherFileStartsAtTheTop)
{
    TViewerFixture f;
    const std::string page = f.Write("a.htm", LongPage(100));
    f.Viewer->OpenHtmlFile(page);
    f.Viewer->SetPosition(500);
    // Opening the file already shown keeps the scroll position of 500. Opening any other file
    // resets it to 0.
    f.Viewer->OpenHtmlFile(page);
    EXPECT_EQ(f.Viewer->Position(), 500);
    f.Viewer->OpenHtmlFile(f.Write("b.htm", LongPage(100)));
    EXPECT_EQ(f.Viewer->Position(), 0);
}

TEST(PageViewer, ImagePageRecordsKindTwoInTheHistory)
{
    TViewerFixture f;
    f.RecordHost();
    // The history max count is raised from its default so entries are recorded at all.
    f.Viewer->SetHistoryMaxCount(10);
    const std::string page = f.Write("a.htm", "x");
    const std::string picture = f.Write("p.bmp", MakeBmp(20, 10).toStdString());
    f.Viewer->OpenHtmlFile(page);
    f.Viewer->OpenImageFile(picture);
    // Opening an image file asks the host for the picture, just as an <img> would.
    EXPECT_EQ(f.ImageRequests, std::vector<std::string>{picture});
    ASSERT_EQ(f.Viewer->HistoryFiles().size(), 2u);
    // History is kept newest first: entry 0 is the image, entry 1 the page before it. Each entry
    // records its page kind.
    EXPECT_EQ(f.Viewer->HistoryFiles()[0], picture);
    EXPECT_EQ(f.Viewer->HistoryPositions()[0].PageKind, pkImage);
    EXPECT_EQ(f.Viewer->HistoryPositions()[1].PageKind, pkHtml);
}

// No SetHistoryMaxCount call here, so the default max count records no history at all.
TEST(PageViewer, HistoryMaxCountZeroRecordsNothing)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "a"));
    f.Viewer->OpenHtmlFile(f.Write("b.htm", "b"));
    EXPECT_TRUE(f.Viewer->HistoryFiles().empty());
}

TEST(PageViewer, BackAndForwardThroughTheHistory)
{
    TViewerFixture f;
    f.RecordHost();
    f.Viewer->SetHistoryMaxCount(10);
    const std::string a = f.Write("a.htm", LongPage(100));
    const std::string b = f.Write("b.htm", "b");
    f.Viewer->OpenHtmlFile(a);
    f.Viewer->SetPosition(400);
    f.Viewer->OpenHtmlFile(b);
    // b is newest, so it sits at index 0 and a at index 1.
    ASSERT_EQ(f.Viewer->HistoryFiles(), (std::vector<std::string>{b, a}));
    // Going back to index 1 reopens a at the position 400 it had when b was opened.
    f.Viewer->SetHistoryItemIndex(1);
    EXPECT_EQ(f.Viewer->CurrentFile(), a);
    EXPECT_EQ(f.Viewer->Position(), 400);
    EXPECT_EQ(f.Viewer->HistoryItemIndex(), 1);
    f.Viewer->SetHistoryItemIndex(0);
    EXPECT_EQ(f.Viewer->CurrentFile(), b);
    // An index beyond the two entries is ignored, and the current entry stays 0.
    f.Viewer->SetHistoryItemIndex(5); // out of range: ignored
    EXPECT_EQ(f.Viewer->HistoryItemIndex(), 0);
    EXPECT_GE(f.HistoryChanges, 3);
}

TEST(PageViewer, LinkWhileOnTheThirdEntryDropsTheForwardPages)
{
    TViewerFixture f;
    f.Viewer->SetHistoryMaxCount(10);
    const std::string a = f.Write("a.htm", "a");
    const std::string b = f.Write("b.htm", "b");
    const std::string c = f.Write("c.htm", "<a href=\"d.htm\">go to d</a>");
    const std::string d = f.Write("d.htm", "d");
    // After c, b, a the history reads {a, b, c}, so index 2 goes back to c.
    f.Viewer->OpenHtmlFile(c);
    f.Viewer->OpenHtmlFile(b);
    f.Viewer->OpenHtmlFile(a);
    f.Viewer->SetHistoryItemIndex(2);
    ASSERT_EQ(f.Viewer->CurrentFile(), c);
    // Following a link from an older entry drops the newer entries a and b. d is added in front,
    // giving {d, c} at index 0.
    f.Viewer->OpenHtmlFile(f.Viewer->ExpandLinkFileName("d.htm"));
    EXPECT_EQ(f.Viewer->HistoryFiles(), (std::vector<std::string>{d, c}));
    EXPECT_EQ(f.Viewer->HistoryItemIndex(), 0);
}

TEST(PageViewer, LoweringHistoryMaxCountEmptiesTheHistory)
{
    TViewerFixture f;
    f.Viewer->SetHistoryMaxCount(10);
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "a"));
    f.Viewer->OpenHtmlFile(f.Write("b.htm", "b"));
    // The two entries would fit under the new max of 5, yet lowering the count empties the history
    // instead of trimming it.
    f.Viewer->SetHistoryMaxCount(5);
    EXPECT_TRUE(f.Viewer->HistoryFiles().empty());
}

TEST(PageViewer, ImagesComeFromTheHostAndAreCached)
{
    TViewerFixture f;
    f.RecordHost();
    TMemoryStream bmp(MakeBmp(30, 20));
    f.Images["pic.bmp"] = &bmp;
    // The three src values use double, single and no quotes. All three must be read as image
    // references.
    const std::string page = f.Write("a.htm", "<img src=\"pic.bmp\"> <img src='pic.bmp'> <img src=none.gif>");
    f.Viewer->OpenHtmlFile(page);
    // pic.bmp is requested only once although it appears twice, because the second use comes from
    // the image cache. none.gif is asked for once and never found.
    EXPECT_EQ(f.ImageRequests, (std::vector<std::string>{"pic.bmp", "none.gif"}));
    auto* section = dynamic_cast<TSection*>(f.Viewer->Document().Items(0));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(section->SectionImages.Count(), 3);
    EXPECT_EQ(section->SectionImages[0]->ObjWidth, 30);
    EXPECT_FALSE(section->SectionImages[0]->IsPlaceholder());
    // The image the host could not supply becomes a placeholder. The one it supplied keeps its
    // 30-pixel width.
    EXPECT_TRUE(section->SectionImages[2]->IsPlaceholder());
}

TEST(PageViewer, WaitAnswerMarksTheImageDelayed)
{
    TViewerFixture f;
    f.RecordHost();
    // WaitImage stands for a host answer meaning the picture will come later.
    f.Images["later.bmp"] = WaitImage();
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<img src=later.bmp>"));
    ASSERT_EQ(f.Viewer->Document().MissingImages.size(), 1u);
    // The delayed image is listed under the upper-cased form of its src.
    EXPECT_EQ(f.Viewer->Document().MissingImages[0].Name, "LATER.BMP");
    const int cached = ImageCache().Count();
    f.Viewer->OpenHtmlFile(f.Write("b.htm", "<img src=later.bmp>"));
    // A delayed image is not cached, so loading it again on another page asks the host again: 2
    // requests, and no new cache entries.
    EXPECT_EQ(ImageCache().Count(), cached);
    EXPECT_EQ(f.ImageRequests.size(), 2u);
}

TEST(PageViewer, ExpandLinkFileName)
{
    TViewerFixture f;
    const std::string page = f.Write("a.htm", "x");
    f.Viewer->OpenHtmlFile(page);
    const std::string folder = f.Folder.path().toStdString();
    // Relative names are joined to the current page's folder.
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("b.htm"), folder + "/b.htm");
    // Surrounding spaces are trimmed, "sub/.." cancels out, and %20 becomes a space.
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("  sub/../c%20d.htm "), folder + "/c d.htm");
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("file:///tmp/x.htm"), "/tmp/x.htm");
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("/abs/y.htm"), "/abs/y.htm");
    // The root is stored with surrounding spaces and the trailing slash removed. From then on
    // absolute paths are placed under it.
    f.Viewer->SetServerRoot(" /srv/root/ ");
    EXPECT_EQ(f.Viewer->ServerRoot(), "/srv/root");
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("/abs/y.htm"), "/srv/root/abs/y.htm");
}

TEST(PageViewer, BaseDosPathLeavesLinksUnexpanded)
{
    TViewerFixture f;
    // A BASE of DosPath turns link expansion off, so relative names come back exactly as given.
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<base href=DosPath>x"));
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("sub/b.htm"), "sub/b.htm");
    f.Viewer->OpenHtmlFile(f.Write("b.htm", "<base href=\"file:///base/dir/page.htm\">x"));
    // A file: URL as BASE makes links relative to that file's folder, not to the page's own.
    EXPECT_EQ(f.Viewer->ExpandLinkFileName("c.htm"), "/base/dir/c.htm");
}

TEST(PageViewer, MetaRefreshAfterTheLoad)
{
    TViewerFixture f;
    std::vector<std::string> events;
    f.Events.Meta = [&events](const std::string& httpEq, const std::string&, const std::string&) {
        events.push_back("meta " + httpEq);
    };
    // The refresh event must arrive only after loading has ended; the Meta event arrives first.
    f.Events.MetaRefresh = [&events, &f](int delay, const std::string& url) {
        EXPECT_FALSE(f.Viewer->Processing());
        events.push_back("refresh " + std::to_string(delay) + " " + url);
    };
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<meta http-equiv=Refresh content=\"0; URL=next.htm\">x"));
    // A delay of 0 in the content is reported as 1. The URL part is passed on as written.
    EXPECT_EQ(events, (std::vector<std::string>{"meta Refresh", "refresh 1 next.htm"}));
    events.clear();
    f.Viewer->OpenHtmlFile(f.Write("b.htm", "<meta http-equiv=refresh content=\"soon\">x"));
    // Content with no delay and no URL still raises the Meta event, but no refresh.
    EXPECT_EQ(events, (std::vector<std::string>{"meta refresh"}));
}

TEST(PageViewer, HostEventsOfTheParseRunOnTheMainThread)
{
    TViewerFixture f;
    QThread* const main = QThread::currentThread();
    std::vector<std::string> events;
    // Include and sound events must run on the main thread, while the script event runs on another
    // thread.
    f.Events.Include = [&](const std::string& command, std::vector<std::string>, std::string& text) {
        EXPECT_EQ(QThread::currentThread(), main);
        events.push_back("include " + command);
        // The text put here replaces the include directive in the page.
        text = "<b>included</b>";
    };
    f.Events.SoundRequest = [&](const std::string& src, int loop, bool terminate) {
        EXPECT_EQ(QThread::currentThread(), main);
        events.push_back("sound " + src + " " + std::to_string(loop) + (terminate ? " end" : ""));
    };
    f.Events.Script = [&](const std::string&, const std::string&, std::string script) {
        EXPECT_NE(QThread::currentThread(), main);
        events.push_back("script " + script);
    };
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<!--#include x=1 -->a<bgsound src=s.wav loop=2><script>s()</script>"));
    // Before any tag is read comes a sound request with an empty src, loop 0 and terminate set.
    // The include's command is reported as "include", whatever arguments follow it.
    EXPECT_EQ(events, (std::vector<std::string>{"sound  0 end", "include include", "sound s.wav 2", "script s()"}));
    auto* section = dynamic_cast<TSection*>(f.Viewer->Document().Items(0));
    ASSERT_NE(section, nullptr);
    // The included markup is parsed: its <b> tags leave only "included", which is followed by the
    // page's own "a".
    EXPECT_EQ(section->Buff, "includeda");
}

TEST(PageViewer, VisitedListKeepsTheNewestEntries)
{
    TViewerFixture f;
    const std::string page = f.Write("a.htm", "<a name=a1>1</a><p><a name=a2>2</a><p><a name=a3>3</a>");
    f.Viewer->SetVisitedMaxCount(2);
    // Anchors a1, a2, a3, then a2 again with room for 2. The list keeps a2 (now newest) and a3,
    // and the repeated a2 is not stored twice.
    for (const char* anchor : {"#a1", "#a2", "#a3", "#a2"})
        f.Viewer->OpenHtmlFile(page + anchor);
    EXPECT_EQ(f.Viewer->VisitedList(), (std::vector<std::string>{page + "#a2", page + "#a3"}));
    // A negative max count empties the list.
    f.Viewer->SetVisitedMaxCount(-5);
    EXPECT_TRUE(f.Viewer->VisitedList().empty());
}

TEST(PageViewer, SavedPositionsOfTallSectionsDoNotOverflow)
{
    TViewerFixture f;
    std::string pre = "<pre>";
    // 9000 lines of preformatted text make a single section more than 100000 units tall.
    for (int i = 0; i < 9000; ++i)
        pre += "line\n";
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<p>x" + pre + "</pre>"));
    ASSERT_GT(f.Viewer->DocumentHeight(), 100000);
    f.Viewer->SetPosition(90000);
    // The saved position must bring back exactly 90000, even deep inside this one tall section.
    const TSavedPosition saved = f.Viewer->SavedPosition();
    f.Viewer->SetPosition(0);
    f.Viewer->RestorePosition(saved);
    EXPECT_EQ(f.Viewer->Position(), 90000);
}

TEST(PageViewer, ClearDocument)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<title>t</title>" + LongPage(50)));
    f.Viewer->ClearDocument();
    EXPECT_EQ(f.Viewer->Document().Count(), 0);
    EXPECT_EQ(f.Viewer->DocumentTitle(), "");
    EXPECT_EQ(f.Viewer->DocumentHeight(), 0);
    // Clearing also hides the vertical scroll bar, since nothing is left to scroll.
    EXPECT_FALSE(f.Viewer->VScrollBar()->isVisible());
}

} // namespace
} // namespace morvel::htmlview::testing

#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"

#include <QCoreApplication>

namespace morvel::htmlview::testing {
namespace {

TEST(PageViewer, LoadsAskedForDuringALoadAreIgnored)
{
    TViewerFixture f;
    const std::string other = f.Write("b.htm", "b");
    const std::string page = f.Write("a.htm", "<img src=x.bmp>");
    // The host's image callback runs while the page is still loading, and it tries to open another
    // file, move in the history and clear the page.
    f.Events.ImageRequest = [&other, &f](const std::string&) {
        TPageViewer* viewer = f.Viewer.get();
        EXPECT_TRUE(viewer->Processing());
        viewer->OpenHtmlFile(other);
        viewer->SetHistoryItemIndex(0);
        viewer->ClearDocument();
        // No image is given, so the page loads with a placeholder.
        return TImageAnswer::None();
    };
    f.Viewer->OpenHtmlFile(page);
    // All three calls made during the load were ignored: the first page is still current and still
    // has its one section.
    EXPECT_EQ(f.Viewer->CurrentFile(), page);
    EXPECT_EQ(f.Viewer->Document().Count(), 1);
}

TEST(PageViewer, BodyMarginsApplyToThePage)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<body marginwidth=0 marginheight=0>x"));
    const int tight = f.Viewer->DocumentHeight();
    f.Viewer->OpenHtmlFile(f.Write("b.htm", "<body marginheight=100>x"));
    // A marginheight of 100 adds 100 at the top and 100 at the bottom. The page is therefore 200
    // taller than with margins of 0.
    EXPECT_EQ(f.Viewer->DocumentHeight(), tight + 200);
}

TEST(PageViewer, FormSubmissionReachesTheHostAfterTheClick)
{
    TViewerFixture f;
    std::vector<TFormSubmission> submissions;
    f.Events.FormSubmit = [&submissions](const TFormSubmission& submission) { submissions.push_back(submission); };
    f.Viewer->OpenHtmlFile(
        f.Write("a.htm", "<form action=go.htm method=post target=t><input name=q value=v><input type=submit></form>"));
    // The text input comes first and the submit button second, so the button is at index 1.
    ASSERT_EQ(f.Viewer->Document().FormControlList.size(), 2u);
    auto* button = dynamic_cast<TButtonFormControlObj*>(f.Viewer->Document().FormControlList[1]);
    ASSERT_NE(button, nullptr);
    button->ButtonClick();
    // The click does not submit at once. The submission reaches the host only through the event
    // loop.
    EXPECT_TRUE(submissions.empty());
    for (int i = 0; i < 5 && submissions.empty(); ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(submissions.size(), 1u);
    EXPECT_EQ(submissions[0].Action, "go.htm");
    EXPECT_EQ(submissions[0].Method, "post");
    EXPECT_EQ(submissions[0].Target, "t");
    // Only the named input is submitted. The unnamed submit button adds nothing.
    EXPECT_EQ(submissions[0].Results, std::vector<std::string>{"q=v"});
}

} // namespace
} // namespace morvel::htmlview::testing

namespace morvel::htmlview::testing {
namespace {

TEST(PageViewer, DeepNestingParsesOnTheParseThread)
{
    TViewerFixture f;
    std::string page;
    // 5000 copies of five opening tags, none of them closed, give 25000 levels of nesting.
    for (int i = 0; i < 5000; ++i)
        page += "<table><tr><td><div><ul><li>";
    f.Viewer->OpenHtmlFile(f.Write("a.htm", page + "deep"));
    // A deep page still finishes loading and produces sections.
    EXPECT_FALSE(f.Viewer->Processing());
    EXPECT_GT(f.Viewer->Document().Count(), 0);
}

} // namespace
} // namespace morvel::htmlview::testing

namespace morvel::htmlview::testing {

// A table with a percentage HEIGHT takes its share of the viewer's height.
TEST(PageViewer, PercentageTableHeightFollowsTheViewerHeight)
{
    // Same width, heights 300 and 600, so that only the height available to the 80% table changes.
    TViewerFixture small(400, 300);
    TViewerFixture tall(400, 600);
    for (TViewerFixture* f : {&small, &tall})
        f->Viewer->OpenHtmlFile(f->Write("t.htm", "<table height=\"80%\" border=1><tr><td>cell</td></tr></table>"));
    EXPECT_GT(small.Viewer->ClientHeight(), 0);
    // The table alone makes the document more than half as tall as the viewer's client area.
    EXPECT_GT(small.Viewer->DocumentHeight(), small.Viewer->ClientHeight() / 2);
    // The viewer is 300 taller, so 80% of that is about 240 more height for the table, more than
    // the 200 required here.
    EXPECT_GT(tall.Viewer->DocumentHeight(), small.Viewer->DocumentHeight() + 200);
}

} // namespace morvel::htmlview::testing

// The viewer control under keys, the wheel and the mouse.
#include "viewer_fixture.h"

#include "htmlview/layout/section.h"

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// The panel point inside the character at document position pos.
QPoint PointOf(TPageViewer& viewer, int pos)
{
    viewer.PaintPanel()->grab(); // drawing places the lines
    int x = 0;
    int y = 0;
    // CharPosToPoint fills x and y in document coordinates. EXPECT_TRUE is used rather than
    // ASSERT_TRUE because gtest's fatal assertions only compile in functions that return void, and
    // this helper returns a point.
    EXPECT_TRUE(viewer.Document().CharPosToPoint(pos, x, y));
    // Subtracting YOff turns the document y into a panel y at the current scroll. The +2 and +5
    // move the point off the character's top-left corner so that a hit test lands inside the
    // character.
    return QPoint(x + 2, y - viewer.Document().YOff + 5);
}

// Sends one vertical wheel turn of delta (an angle delta with no pixel delta) at panel point (10,
// 10) straight to the widget, so the scroll has already happened when the call returns.
void Wheel(QWidget* widget, int delta)
{
    const QPointF at(10, 10);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(PageViewerInput, KeysScroll)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", LongPage(200)));
    TPageViewer& v = *f.Viewer;
    // The largest reachable position is the document's height less the visible panel height.
    const int last = v.DocumentHeight() - v.PaintPanel()->height();
    // A page this long keeps Down, PageDown and Up clear of both ends, so none of the expected
    // values below is clamped.
    ASSERT_GT(last, 1000);
    QTest::keyClick(&v, Qt::Key_Down);
    // One Down key moves 16 pixels.
    EXPECT_EQ(v.Position(), 16);
    QTest::keyClick(&v, Qt::Key_PageDown);
    EXPECT_EQ(v.Position(), 16 + v.VScrollBar()->pageStep());
    QTest::keyClick(&v, Qt::Key_Up);
    // Up takes back the 16 of the first Down, which leaves exactly one page step.
    EXPECT_EQ(v.Position(), v.VScrollBar()->pageStep());
    QTest::keyClick(&v, Qt::Key_End);
    EXPECT_EQ(v.Position(), last);
    QTest::keyClick(&v, Qt::Key_Home);
    EXPECT_EQ(v.Position(), 0);
    // PageUp at the top stays at 0 and does not go negative.
    QTest::keyClick(&v, Qt::Key_PageUp);
    EXPECT_EQ(v.Position(), 0);
}

TEST(PageViewerInput, LeftAndRightMoveTheHorizontalBar)
{
    // A 200 by 200 viewer is narrower than a 300-character PRE line, so the horizontal bar
    // appears.
    TViewerFixture f(200, 200);
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "<pre>" + std::string(300, 'x') + "</pre>"));
    TPageViewer& v = *f.Viewer;
    ASSERT_TRUE(v.HScrollBar()->isVisible());
    QTest::keyClick(&v, Qt::Key_Right);
    QTest::keyClick(&v, Qt::Key_Right);
    // Each Right moves 15 pixels, so two give 30 and one Left brings it back to 15.
    EXPECT_EQ(v.HPosition(), 30);
    QTest::keyClick(&v, Qt::Key_Left);
    EXPECT_EQ(v.HPosition(), 15);
}

TEST(PageViewerInput, WheelScrollsByHalfTheDelta)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", LongPage(200)));
    Wheel(f.Viewer.get(), -120);
    // A wheel delta of -120 scrolls down by half its size, to 60. The following +240 would go up
    // 120 but stops at 0.
    EXPECT_EQ(f.Viewer->Position(), 60);
    Wheel(f.Viewer.get(), 240);
    EXPECT_EQ(f.Viewer->Position(), 0);
}

TEST(PageViewerInput, TallDocumentScrollsToItsEndWithEndAndTheThumb)
{
    TViewerFixture f;
    std::string page = "<pre>";
    for (int i = 0; i < 8000; ++i)
        page += "line " + std::to_string(i) + "\n";
    f.Viewer->OpenHtmlFile(f.Write("a.htm", page));
    TPageViewer& v = *f.Viewer;
    ASSERT_GE(v.DocumentHeight(), 100000);
    const int last = v.DocumentHeight() - v.PaintPanel()->height();
    QTest::keyClick(&v, Qt::Key_End);
    EXPECT_EQ(v.Position(), last);
    // Going Home first means setValue below really changes the value, because a scroll bar reports
    // no change when it is set to the value it already holds.
    QTest::keyClick(&v, Qt::Key_Home);
    v.VScrollBar()->setValue(v.VScrollBar()->maximum());
    EXPECT_EQ(v.Position(), last);
}

TEST(PageViewerInput, DragSelectsTextAndDoesNotFollowALink)
{
    TViewerFixture f;
    f.RecordHost();
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "plain words <a href=b.htm>link text</a>"));
    TPageViewer& v = *f.Viewer;
    QWidget* panel = v.PaintPanel();
    const QPoint start = PointOf(v, 0);
    const QPoint end = PointOf(v, 15);
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(panel, end);
    // A move built by hand reports LeftButton as held in its buttons, so the panel sees a move
    // with the button still down.
    QMouseEvent move(QEvent::MouseMove, end, panel->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(v.SelStart(), 0);
    // Positions 0 to 15 span fifteen characters: "plain words " is twelve, plus "lin" from the
    // link text.
    EXPECT_EQ(v.SelText(), "plain words lin");
    // The release lands on the link, but after a drag no hot-spot click reaches the host.
    EXPECT_TRUE(f.Clicks.empty());
}

TEST(PageViewerInput, ClickOnALinkFollowsItAndMarksItVisited)
{
    TViewerFixture f;
    f.RecordHost();
    const std::string b = f.Write("b.htm", "<a href=a.htm>back</a>");
    const std::string a = f.Write("a.htm", "go <a href=b.htm>to b</a>");
    f.Viewer->OpenHtmlFile(a);
    // Position 4 is the "t" of "to b", the first character after "go ".
    const QPoint link = PointOf(*f.Viewer, 4);
    QTest::mouseMove(f.Viewer->PaintPanel(), link);
    // Moving over the link reports its target to the host before any click.
    EXPECT_EQ(f.Covered, std::vector<std::string>{"b.htm"});
    QTest::mouseClick(f.Viewer->PaintPanel(), Qt::LeftButton, Qt::NoModifier, link);
    EXPECT_EQ(f.Clicks, std::vector<std::string>{"b.htm"});
    EXPECT_EQ(f.Viewer->CurrentFile(), b);
    ASSERT_FALSE(f.Viewer->VisitedList().empty());
    // The page just opened is at the front of the visited list.
    EXPECT_EQ(f.Viewer->VisitedList().front(), b);
    // Back on the first page its link shows as visited.
    f.Viewer->OpenHtmlFile(a);
    auto* section = dynamic_cast<TSection*>(f.Viewer->Document().Items(0));
    ASSERT_NE(section, nullptr);
    ASSERT_EQ(f.Viewer->Document().LinkList.size(), 1u);
    // After reopening a, its single link reads as visited, with b in the visited list.
    EXPECT_TRUE(f.Viewer->Document().LinkList[0]->Visited());
}

TEST(PageViewerInput, HandledClickStopsTheViewersNavigation)
{
    TViewerFixture f;
    // b.htm exists, so the viewer staying on a can only come from the handler marking the click as
    // handled.
    f.Write("b.htm", "b");
    const std::string a = f.Write("a.htm", "<a href=b.htm>to b</a>");
    f.Events.HotSpotClick = [](const std::string&, bool& handled) { handled = true; };
    f.Viewer->OpenHtmlFile(a);
    QTest::mouseClick(f.Viewer->PaintPanel(), Qt::LeftButton, Qt::NoModifier, PointOf(*f.Viewer, 1));
    EXPECT_EQ(f.Viewer->CurrentFile(), a);
}

TEST(PageViewerInput, DoubleClickSelectsAWord)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "one abc123 two"));
    TPageViewer& v = *f.Viewer;
    // "one " is four characters, so position 6 falls inside "abc123" (positions 4 to 9). The
    // double click takes the digits as part of the word.
    const QPoint inWord = PointOf(v, 6);
    QTest::mouseDClick(v.PaintPanel(), Qt::LeftButton, Qt::NoModifier, inWord);
    EXPECT_EQ(v.SelText(), "abc123");
}

TEST(PageViewerInput, NoSelectKeepsTheSelectionEmpty)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", "one abc123 two"));
    f.Viewer->SetNoSelect(true);
    QTest::mouseDClick(f.Viewer->PaintPanel(), Qt::LeftButton, Qt::NoModifier, PointOf(*f.Viewer, 6));
    EXPECT_EQ(f.Viewer->SelText(), "");
}

TEST(PageViewerInput, MiddleClickPansAndAKeyEndsIt)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", LongPage(200)));
    TPageViewer& v = *f.Viewer;
    QWidget* panel = v.PaintPanel();
    QTest::mousePress(panel, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 100));
    QTest::mouseRelease(panel, Qt::MiddleButton, Qt::NoModifier, QPoint(50, 100));
    // A middle press and release with no movement turns panning on without scrolling.
    EXPECT_TRUE(v.PanMode());
    EXPECT_EQ(v.Position(), 0);
    // Moving more than 20 pixels down starts 8-pixel steps, the first at once.
    QTest::mouseMove(panel, QPoint(50, 130));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 130), panel->mapToGlobal(QPointF(50, 130)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    EXPECT_EQ(v.Position(), 8);
    // The key that ends panning does not also scroll: Down would otherwise add 16, yet the
    // position stays at 8.
    QTest::keyClick(&v, Qt::Key_Down);
    EXPECT_FALSE(v.PanMode());
    EXPECT_EQ(v.Position(), 8);
}

TEST(PageViewerInput, DraggingAboveThePanelScrollsUpEightSmallChanges)
{
    TViewerFixture f;
    f.Viewer->OpenHtmlFile(f.Write("a.htm", LongPage(200)));
    TPageViewer& v = *f.Viewer;
    // Starting at 1000 leaves room for the upward scroll.
    v.SetPosition(1000);
    QWidget* panel = v.PaintPanel();
    QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, QPoint(30, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(30, -20), panel->mapToGlobal(QPointF(30, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    // A move to y -20, above the panel, scrolls up eight small changes of 16 pixels at once: 1000
    // - 128 = 872.
    EXPECT_EQ(v.Position(), 1000 - 8 * 16);
    QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, QPoint(30, -20));
    // The same drag also extends a selection from the press point.
    EXPECT_GT(v.SelLength(), 0);
}

} // namespace
} // namespace morvel::htmlview::testing

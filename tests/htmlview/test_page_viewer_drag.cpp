// Drags over the paint panel reach the drag events with the viewer as
// sender, and only while the events handle them.
#include "viewer_fixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// What one drag event showed the host. X and Y start at -1 so an event that never set them stands
// out. A drop has no drag state, so drops record dsDragLeave.
struct TDragSeen {
    TViewerSender Sender = nullptr;
    std::string Text;
    int X = -1;
    int Y = -1;
    TDragState State = dsDragLeave;
};

// Each test gets a viewer and one QMimeData carrying the text "dragged", which every drag event
// sends.
class PageViewerDrag : public ::testing::Test {
protected:
    PageViewerDrag() { Mime.setText(QStringLiteral("dragged")); }

    // Sends a drag event to the panel; whether it ended accepted.
    bool Send(QDropEvent& event)
    {
        // The event counts as accepted only if the panel handled it and the event ended up
        // accepted.
        return QApplication::sendEvent(F.Viewer->PaintPanel(), &event) && event.isAccepted();
    }
    bool Enter(QPoint at)
    {
        QDragEnterEvent event(at, Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
        return Send(event);
    }
    bool Move(QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
        return Send(event);
    }
    bool Drop(QPoint at)
    {
        // Unlike the enter and move events, a drop event takes its position as QPointF.
        QDropEvent event(QPointF(at), Qt::CopyAction, &Mime, Qt::LeftButton, Qt::NoModifier);
        return Send(event);
    }
    void RecordDrags(bool accept)
    {
        // The handler must receive accepted already true. It records the event and then accepts or
        // refuses according to accept.
        F.Events.DragOver = [this, accept](TViewerSender sender, const TDragSource* source, int x, int y,
                                           TDragState state, bool& accepted) {
            EXPECT_TRUE(accepted) << "accept starts true";
            Over.push_back({sender, source ? source->Text : std::string(), x, y, state});
            accepted = accept;
        };
        F.Events.DragDrop = [this](TViewerSender sender, const TDragSource* source, int x, int y) {
            Dropped.push_back({sender, source ? source->Text : std::string(), x, y, dsDragLeave});
        };
    }

    TViewerFixture F;
    QMimeData Mime;
    std::vector<TDragSeen> Over;
    std::vector<TDragSeen> Dropped;
};

// With no drag handlers set, the panel refuses enter, move and drop alike.
TEST_F(PageViewerDrag, WithoutHandlersDragsAreRefused)
{
    EXPECT_FALSE(Enter(QPoint(10, 10)));
    EXPECT_FALSE(Move(QPoint(11, 10)));
    EXPECT_FALSE(Drop(QPoint(11, 10)));
}

TEST_F(PageViewerDrag, AcceptedDragsAndTheDropReachTheHandlersWithTheViewerAsSender)
{
    RecordDrags(true);
    EXPECT_TRUE(Enter(QPoint(12, 7)));
    EXPECT_TRUE(Move(QPoint(30, 40)));
    EXPECT_TRUE(Drop(QPoint(31, 41)));
    // Only the enter and the move reach DragOver; the drop goes to DragDrop alone.
    ASSERT_EQ(Over.size(), 2u);
    EXPECT_EQ(Over[0].Sender, F.Viewer.get());
    EXPECT_EQ(Over[0].Text, "dragged");
    EXPECT_EQ(Over[0].State, dsDragEnter);
    EXPECT_EQ(std::pair(Over[0].X, Over[0].Y), std::pair(12, 7));
    EXPECT_EQ(Over[1].State, dsDragMove);
    EXPECT_EQ(std::pair(Over[1].X, Over[1].Y), std::pair(30, 40));
    ASSERT_EQ(Dropped.size(), 1u);
    EXPECT_EQ(Dropped[0].Sender, F.Viewer.get());
    EXPECT_EQ(Dropped[0].Text, "dragged");
    EXPECT_EQ(std::pair(Dropped[0].X, Dropped[0].Y), std::pair(31, 41));
}

TEST_F(PageViewerDrag, AHandlerThatRefusesLeavesTheDragIgnored)
{
    RecordDrags(false);
    // A refused enter leaves the drag ignored. The handler was still called once, with
    // dsDragEnter.
    EXPECT_FALSE(Enter(QPoint(5, 5)));
    ASSERT_EQ(Over.size(), 1u);
    EXPECT_EQ(Over[0].State, dsDragEnter);
}

TEST_F(PageViewerDrag, ADropWithoutItsHandlerIsRefused)
{
    RecordDrags(true);
    // Only the drop handler is removed, so the enter is still accepted.
    F.Events.DragDrop = nullptr;
    EXPECT_TRUE(Enter(QPoint(5, 5)));
    // Without a drop handler the drop is refused and nothing is recorded.
    EXPECT_FALSE(Drop(QPoint(5, 5)));
    EXPECT_TRUE(Dropped.empty());
}

} // namespace
} // namespace morvel::htmlview::testing

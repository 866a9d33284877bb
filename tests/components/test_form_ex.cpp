#include "components/widgets/form_ex.h"
#include "components/base/form_geometry.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

using namespace morvel;

namespace {

struct SnapCase {
    const char* why;
    int left, top;
    bool marginEnabled;
    bool alwaysOnScreen;
    int snappedLeft, snappedTop;
};

// A 200 x 100 window on a 1024 x 768 screen.
// clang-format off
const SnapCase kSnaps[] = {
    {"7 inside the left edge snaps",               7,   300, true,  false, 0,   300},
    {"12 inside does not",                         12,  300, true,  false, 12,  300},
    {"3 outside snaps",                            -3,  300, true,  false, 0,   300},
    {"6 outside does not",                         -6,  300, true,  false, -6,  300},
    {"6 outside comes back when always on screen", -6,  300, false, true,  0,   300},
    {"near the top snaps",                         300, 9,   true,  false, 300, 0},
    {"near the right edge snaps",                  820, 300, true,  false, 824, 300},
    {"near the bottom snaps",                      300, 660, true,  false, 300, 668},
    {"past the bottom comes back",                 300, 700, false, true,  300, 668},
    {"without the margin nothing snaps",           7,   9,   false, false, 7,   9},
};
// clang-format on

} // namespace

TEST(FormGeometry, SnapsToTheScreenEdges)
{
    for (const SnapCase& c : kSnaps) {
        SCOPED_TRACE(c.why);
        TEdgeRect rect{c.left, c.top, c.left + 200, c.top + 100};
        TSnapMargin margin;
        margin.Enabled = c.marginEnabled;
        SnapToScreenEdges(rect, 200, 100, 1024, 768, margin, c.alwaysOnScreen);
        EXPECT_EQ(rect.left, c.snappedLeft);
        EXPECT_EQ(rect.top, c.snappedTop);
        EXPECT_EQ(rect.right - rect.left, 200);
        EXPECT_EQ(rect.bottom - rect.top, 100);
    }
}

TEST(FormGeometry, KeepsTheAspectRatioForEachEdge)
{
    const double ratio = 2.0;
    TEdgeRect side{10, 20, 310, 999};
    EXPECT_TRUE(ApplyAspectRatio(side, wmszRight, ratio));
    EXPECT_EQ(side.bottom, 20 + 150);
    TEdgeRect bottom{10, 20, 999, 120};
    EXPECT_TRUE(ApplyAspectRatio(bottom, wmszBottom, ratio));
    EXPECT_EQ(bottom.right, 10 + 200);
    TEdgeRect corner{999, 20, 410, 120};
    EXPECT_TRUE(ApplyAspectRatio(corner, wmszTopLeft, ratio));
    EXPECT_EQ(corner.left, 410 - 200);
    TEdgeRect none{0, 0, 10, 10};
    EXPECT_FALSE(ApplyAspectRatio(none, wmszRight, 0.0));
    EXPECT_FALSE(ApplyAspectRatio(none, 9, ratio));
}

TEST(FormGeometry, RatioFollowsWidthAndHeight)
{
    TRatio ratio;
    ratio.SetWidth(400);
    ratio.SetHeight(300);
    EXPECT_DOUBLE_EQ(ratio.AspectRatio(), 400.0 / 300.0);
    ratio.SetHeight(0);
    EXPECT_DOUBLE_EQ(ratio.AspectRatio(), 0.0);
    ratio.SetAspectRatio(0.75);
    EXPECT_EQ(ratio.Width(), 100);
    EXPECT_EQ(ratio.Height(), 133);
}

TEST(FormEx, FullScreenAndBackRestoresTheWindowExactly)
{
    QWidget form;
    form.setGeometry(100, 120, 300, 200);
    form.show();
    TFormEx formEx(&form);
    const QRect before = form.geometry();
    const Qt::WindowStates state = form.windowState();

    formEx.SetFullScreen(true);
    EXPECT_TRUE(form.isFullScreen());
    formEx.SetFullScreen(true); // again: the saved place is kept
    formEx.SetFullScreen(false);
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_EQ(form.geometry(), before);
    EXPECT_EQ(form.windowState(), state);
}

TEST(FormEx, StaysOnTopWhenAsked)
{
    QWidget form;
    form.show();
    TFormEx formEx(&form);
    formEx.SetTopMost(TFormTopMostStyle::ftmsAlways);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    formEx.SetTopMost(TFormTopMostStyle::ftmsDefault);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(FormEx, ReportsDroppedFiles)
{
    QWidget form;
    form.show();
    TFormEx formEx(&form);
    formEx.SetAcceptFiles(true);
    QStringList got;
    QObject::connect(&formEx, &TFormEx::OnDropFiles, [&](const QStringList& files, const QPoint&) { got = files; });

    QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile("/tmp/a b.jpg"), QUrl("https://example.invalid/x"), QUrl::fromLocalFile("/tmp/c")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    EXPECT_EQ(got, (QStringList{"/tmp/a b.jpg", "/tmp/c"}));

    formEx.SetAcceptFiles(false);
    QMimeData web;
    web.setUrls({QUrl("https://example.invalid/x")});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(FormEx, KeepsTheRatioAfterAResize)
{
    QWidget form;
    form.resize(400, 200);
    form.show();
    TFormEx formEx(&form);
    TResize resize;
    resize.Ratio.Enabled = true;
    resize.Ratio.SetWidth(2);
    resize.Ratio.SetHeight(1);
    formEx.SetResize(resize);
    form.resize(600, 200); // the width changed: the height follows
    EXPECT_EQ(form.size(), QSize(600, 300));
}

TEST(FormEx, TheTrayTipIsCutTo63Characters)
{
    QWidget form;
    TFormEx formEx(&form);
    formEx.SetTrayHint(QString(100, QLatin1Char('h')), true);
    formEx.SetTrayIconVisible(true); // no tray on the test screen: nothing fails
    const QSystemTrayIcon* tray = formEx.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QString(63, QLatin1Char('h'))) << "a hint set before the icon reaches it";
    formEx.SetTrayHint(QString(40, QLatin1Char('k')), true);
    EXPECT_EQ(tray->toolTip(), QString(40, QLatin1Char('k')));
    formEx.SetTrayHint(QStringLiteral("hint"), false);
    EXPECT_EQ(tray->toolTip(), QString()) << "a hint switched off is no tip";
}

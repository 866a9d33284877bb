/*
 * These tests first check the form geometry helpers, edge snapping, aspect ratio and TRatio, as
 * plain calls on rectangles. They then attach TFormEx to a live QWidget and check full screen and
 * back, the stay-on-top flag, file drops, resizing with a kept ratio, the tray tip and tray
 * clicks, and the form saver that stores size and place in an ini file. Each test owns its
 * QWidget, drives it by Qt calls or sent events, and reads the result back from the widget or the
 * ini file. The widgets need a Qt application object to exist while the tests run.
 */
#include "components/widgets/form_ex/form_ex.h"
#include "components/base/form_geometry.h"
#include "components/base/ini_file.h"

#include "scratch_folder.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace morvel;

namespace {

// One case of snapping a 200 x 100 window on a 1024 x 768 screen; snappedLeft and snappedTop are
// the expected position afterwards.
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
        // The rectangle is left, top, right, bottom. For the right edge case, 820 + 200 = 1020
        // lies 4 short of 1024, so left becomes 824; for the bottom case, 660 + 100 = 760 lies 8
        // short of 768, so top becomes 668. Snapping only moves the window, which the size checks
        // confirm.
        TEdgeRect rect{c.left, c.top, c.left + 200, c.top + 100};
        TMargin margin;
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
    // The ratio is width over height. Dragging the right edge leaves a width of 300, so the height
    // becomes 150 and bottom becomes 170.
    TEdgeRect side{10, 20, 310, 999};
    EXPECT_TRUE(ApplyAspectRatio(side, wmszRight, ratio));
    EXPECT_EQ(side.bottom, 20 + 150);
    // Dragging the bottom edge leaves a height of 100, so the width becomes 200 and right becomes
    // 210.
    TEdgeRect bottom{10, 20, 999, 120};
    EXPECT_TRUE(ApplyAspectRatio(bottom, wmszBottom, ratio));
    EXPECT_EQ(bottom.right, 10 + 200);
    // Dragging the top-left corner keeps right fixed and derives the width from the height of 100:
    // left = 410 - 200.
    TEdgeRect corner{999, 20, 410, 120};
    EXPECT_TRUE(ApplyAspectRatio(corner, wmszTopLeft, ratio));
    EXPECT_EQ(corner.left, 410 - 200);
    TEdgeRect none{0, 0, 10, 10};
    // A zero ratio, or an edge code the function does not know, leaves the rectangle alone and
    // returns false.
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
    // A zero height gives a ratio of 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(ratio.AspectRatio(), 0.0);
    // The width becomes 100 and the height 100 / 0.75 = 133.3, stored as 133.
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
    // A second switch to full screen must not save the full-screen geometry over the normal one;
    // otherwise the restore would give the screen's size.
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
    formEx.Placement().SetTopMost(TFormTopMostStyle::ftmsAlways);
    // In Qt, changing window flags hides a widget, so the visibility check shows the form was
    // shown again.
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    formEx.Placement().SetTopMost(TFormTopMostStyle::ftmsDefault);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(FormEx, ReportsDroppedFiles)
{
    QWidget form;
    form.show();
    TFormEx formEx(&form);
    formEx.Appearance().SetAcceptFiles(true);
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
    // Only local file URLs are reported, in their original order; the https URL is dropped.
    EXPECT_EQ(got, (QStringList{"/tmp/a b.jpg", "/tmp/c"}));

    formEx.Appearance().SetAcceptFiles(false);
    QMimeData web;
    web.setUrls({QUrl("https://example.invalid/x")});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &refused);
    // Once accepting files is switched off, a drag entering the form is no longer accepted.
    EXPECT_FALSE(refused.isAccepted());
}

TEST(FormEx, KeepsTheRatioAfterAResize)
{
    QWidget form;
    form.resize(400, 200);
    form.show();
    TFormEx formEx(&form);
    TRatio& ratio = formEx.Resize().Ratio;
    ratio.Enabled = true;
    ratio.SetWidth(2);
    ratio.SetHeight(1);
    form.resize(600, 200); // the width changed: the height follows
    // With a 2:1 ratio, widening to 600 sets the height to 600 / 2 = 300.
    EXPECT_EQ(form.size(), QSize(600, 300));
}

TEST(FormEx, TheTrayTipIsCutTo63Characters)
{
    QWidget form;
    TFormEx formEx(&form);
    TTrayIcon& trayIcon = formEx.TrayIcon();
    trayIcon.SetHint(QString(100, QLatin1Char('h')));
    trayIcon.SetShowHint(true);
    trayIcon.SetIconVisible(true); // no tray on the test screen: nothing fails
    const QSystemTrayIcon* tray = formEx.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    // A 100-character hint is cut to 63, even though it was set before the tray icon existed.
    EXPECT_EQ(tray->toolTip(), QString(63, QLatin1Char('h'))) << "a hint set before the icon reaches it";
    trayIcon.SetHint(QString(40, QLatin1Char('k')));
    EXPECT_EQ(tray->toolTip(), QString(40, QLatin1Char('k')));
    trayIcon.SetShowHint(false);
    EXPECT_EQ(tray->toolTip(), QString()) << "a hint switched off is no tip";
}

TEST(FormEx, TheFormSaverKeepsSizeAndPlaceInTheIniFile)
{
    test::ScratchFolder folder;
    const std::string iniFile = folder / "Morvel.ini";
    const auto saver = [&](TFormEx& formEx, bool global) -> TFormSaver& {
        TFormSaver& saver = formEx.FormSaver();
        saver.Enabled = true;
        saver.Global = global;
        saver.KeyName = QStringLiteral("Software\\Morvel\\Form1");
        saver.IniFileName = iniFile;
        return saver;
    };
    // This rectangle pairs the window frame's position with the client's size.
    QRect saved; // the frame's place, the client's size
    {
        QWidget form;
        TFormEx formEx(&form);
        saver(formEx, false);
        form.setGeometry(130, 140, 310, 220);
        form.show();
        saved = QRect(form.pos(), form.size());
        form.close(); // saved on closing
    }
    const TIniFile ini(iniFile);
    // When the saver is not global, the section name is the key followed by the login name in
    // parentheses, for example "Software\Morvel\Form1 (tester)".
    const std::string userSection = "Software\\Morvel\\Form1 (" + std::string(getpwuid(geteuid())->pw_name) + ")";
    ASSERT_TRUE(ini.SectionExists(userSection));
    // The keys are written in the order Width, Height, X, Y.
    EXPECT_EQ(ini.ReadSection(userSection), (std::vector<std::string>{"Width", "Height", "X", "Y"}));
    EXPECT_EQ(ini.ReadInteger(userSection, "Width", 0), 310);
    EXPECT_EQ(ini.ReadInteger(userSection, "Y", 0), saved.top());
    EXPECT_FALSE(ini.SectionExists("Software\\Morvel\\Form1")) << "not global: the user's own section";

    QWidget form;
    form.setGeometry(10, 20, 100, 90);
    TFormEx formEx(&form);
    saver(formEx, false);
    form.show(); // restored when shown
    EXPECT_EQ(QRect(form.pos(), form.size()), saved);

    QWidget global;
    global.setGeometry(10, 20, 100, 90);
    TFormEx globalEx(&global);
    saver(globalEx, true);
    global.show();
    // A global saver reads the plain key's section, which was never written, so the widget keeps
    // its own size.
    EXPECT_EQ(global.size(), QSize(100, 90)) << "the section of every user holds nothing yet";
}

TEST(FormEx, TheFormSaverSkipsWhatItIsNotAskedFor)
{
    test::ScratchFolder folder;
    const std::string iniFile = folder / "Morvel.ini";
    // The file holds a Width that is not a number, a Height of 77, an X of 55 and no Y.
    TIniFile(iniFile).WriteString("Form", "Width", "not a number");
    TIniFile(iniFile).WriteInteger("Form", "Height", 77);
    TIniFile(iniFile).WriteInteger("Form", "X", 55);
    struct Case {
        const char* why;
        bool enabled, size, position;
        QRect expected;
    };
    const Case cases[] = {
        {"disabled: nothing", false, true, true, {10, 20, 100, 90}},
        {"size only; a value that is no number is skipped", true, true, false, {10, 20, 100, 77}},
        {"position only; a missing Y is skipped", true, false, true, {55, 20, 100, 90}},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.setGeometry(10, 20, 100, 90);
        TFormEx formEx(&form);
        TFormSaver& saver = formEx.FormSaver();
        saver.Enabled = c.enabled;
        saver.Size = c.size;
        saver.Position = c.position;
        saver.Global = true;
        saver.KeyName = QStringLiteral("Form");
        saver.IniFileName = iniFile;
        // LoadFormSize reads only the parts it is asked for; for a missing value or one that is
        // not a number, it keeps the widget's own value.
        saver.LoadFormSize();
        EXPECT_EQ(QRect(form.pos(), form.size()), c.expected) << c.why;
    }
}

TEST(FormEx, ATrayClickRaisesDownUpAndClick)
{
    QWidget form;
    TFormEx formEx(&form);
    TTrayIcon& trayIcon = formEx.TrayIcon();
    trayIcon.SetIconVisible(true);
    auto* tray = formEx.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    std::vector<std::string> events;
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseDown, [&](Qt::MouseButton) { events.push_back("down"); });
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseUp,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) { events.push_back("up"); });
    QObject::connect(&formEx, &TFormEx::OnTrayIconClick, [&] { events.push_back("click"); });
    // Emitting the tray's activated signal directly stands in for a click, so the test needs no
    // real tray.
    emit tray->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(events.empty()) << "reported only while enabled";
    trayIcon.Enabled = true;
    emit tray->activated(QSystemTrayIcon::Trigger);
    emit tray->activated(QSystemTrayIcon::Context);
    // A trigger raises down, up and then click; a context activation raises only down and up.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "click", "down", "up"})) << "a right click is no click";
}

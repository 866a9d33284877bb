// The form extension's hit test, moves and resizes by the mouse, cover,
// animated icon, cursor, minimized and fixed windows, and tray messages.
#include "components/widgets/form_ex/form_cover.h"
#include "components/widgets/form_ex/form_ex.h"

#include "scratch_folder.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace morvel;

namespace {

// One row of the hit-test table: whether resizing is on, the moveable style, a point in client
// coordinates and the hit code HitTest is expected to answer for it.
struct HitCase {
    const char* why;
    bool resize;
    TFormMoveableStyle moveable;
    int x, y; // in the 200 x 100 client
    int code;
};

// The rows mark out the border bands: x 0 and 1 count as the left edge and y 0 and 1 as the top.
// On the right, 198 and 199 answer htRight because x + 2 reaches the width 200, while 197 is still
// client. On the bottom, y 98 and 99 answer htBottom. Corners combine both edges.
TEST(FormExWindow, TheHitTestAnswersBordersAndTheMoveableClientArea)
{
    // clang-format off
    const HitCase cases[] = {
        {"1 inside the left edge near the top",   true,  TFormMoveableStyle::fmsDefault, 1,   1,  htTopLeft},
        {"on the left edge",                      true,  TFormMoveableStyle::fmsDefault, 0,   50, htLeft},
        {"left and bottom",                       true,  TFormMoveableStyle::fmsDefault, 1,   99, htBottomLeft},
        {"right edge: x + 2 reaches the width",   true,  TFormMoveableStyle::fmsDefault, 198, 50, htRight},
        {"3 from the right edge is inside",       true,  TFormMoveableStyle::fmsDefault, 197, 50, htClient},
        {"right and top",                         true,  TFormMoveableStyle::fmsDefault, 199, 0,  htTopRight},
        {"right and bottom",                      true,  TFormMoveableStyle::fmsDefault, 199, 98, htBottomRight},
        {"top",                                   true,  TFormMoveableStyle::fmsDefault, 100, 1,  htTop},
        {"bottom",                                true,  TFormMoveableStyle::fmsDefault, 100, 98, htBottom},
        {"without resizing the border is client", false, TFormMoveableStyle::fmsDefault, 0,   0,  htClient},
        {"a moveable client area is a caption",   false, TFormMoveableStyle::fmsAlways,  100, 70, htCaption},
        {"a label placed by hand keeps clicks",   false, TFormMoveableStyle::fmsAlways,  15,  15, htClient},
        {"a border stays a border",               true,  TFormMoveableStyle::fmsAlways,  0,   50, htLeft},
        {"never moveable stays client",           false, TFormMoveableStyle::fmsNever,   100, 70, htClient},
    };
    // clang-format on
    for (const HitCase& c : cases) {
        // A fresh form and extension for each row, so the resize flag, the moveable style and the
        // signal connection of one row never reach the next.
        QWidget form;
        form.setGeometry(100, 100, 200, 100);
        // The label covers (10..49, 10..29), so point (15, 15) falls on it and is expected to stay
        // htClient under fmsAlways. Point (100, 70) lies outside it and becomes htCaption.
        auto* label = new QLabel(QStringLiteral("label"), &form);
        label->setGeometry(10, 10, 40, 20);
        TFormEx formEx(&form);
        formEx.Resize().Enabled = c.resize;
        formEx.Placement().SetMoveable(c.moveable);
        std::vector<QPoint> clicks;
        // Whatever code it answers, each HitTest call is expected to emit OnNonClientClick exactly
        // once with the screen point. Comparing the whole vector catches both a missing emission
        // and a repeated one.
        QObject::connect(&formEx, &TFormEx::OnNonClientClick, [&](const QPoint& p) { clicks.push_back(p); });
        // HitTest works in screen coordinates, so the client point is mapped through the form's
        // position first.
        const QPoint screen = form.mapToGlobal(QPoint(c.x, c.y));
        EXPECT_EQ(formEx.HitTest(screen), c.code) << c.why;
        EXPECT_EQ(clicks, std::vector<QPoint>{screen}) << c.why;
    }
}

// Unlike the label placed by hand in the table, a label managed by a layout is expected to answer
// htCaption at its centre when the form is always moveable.
TEST(FormExWindow, ALabelInALayoutDragsLikeTheClientArea)
{
    QWidget form;
    form.resize(200, 100);
    auto* layout = new QVBoxLayout(&form);
    auto* label = new QLabel(QStringLiteral("aligned"));
    layout->addWidget(label);
    TFormEx formEx(&form);
    formEx.Placement().SetMoveable(TFormMoveableStyle::fmsAlways);
    // Showing the form activates the layout, which gives the label its real geometry. The centre
    // below depends on that.
    form.show();
    const QPoint centre = label->mapTo(&form, label->rect().center());
    EXPECT_EQ(formEx.HitTest(form.mapToGlobal(centre)), htCaption);
}

// Sends one synthetic mouse event straight to the form. Press and release name Qt::LeftButton as
// the button that changed, and a move names NoButton as Qt expects. The buttons argument gives the
// buttons held after the event. The client and screen positions are computed together from the
// form's position at the moment of sending.
void mouse(QWidget& form, QEvent::Type type, QPoint client, Qt::MouseButtons buttons)
{
    const QPoint screen = form.mapToGlobal(client);
    QMouseEvent event(type, QPointF(client), QPointF(screen), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(&form, &event);
}

TEST(FormExWindow, DraggingMovesOrResizesBetweenBeginAndEnd)
{
    // Worked examples for a form at (300, 300, 200, 100) dragged by (30, 20). Dragging the client
    // area moves it to (330, 320). The right border widens it to 230. The bottom-right corner also
    // makes it 120 high. The left border moves x to 330 and shrinks the width to 170, so the right
    // edge stays at 500.
    struct DragCase {
        const char* why;
        bool resize;
        QPoint from;
        QRect after; // the client geometry after dragging by (30, 20)
    };
    const DragCase cases[] = {
        {"the client area moves the window", false, {100, 50}, {330, 320, 200, 100}},
        {"the right border widens it", true, {199, 50}, {300, 300, 230, 100}},
        {"the bottom-right corner", true, {199, 99}, {300, 300, 230, 120}},
        {"the left border", true, {0, 50}, {330, 300, 170, 100}},
    };
    // Begin is expected once on press, nothing ends on the move, and end comes once on release.
    for (const DragCase& c : cases) {
        QWidget form;
        form.setGeometry(300, 300, 200, 100);
        form.show();
        TFormEx formEx(&form);
        formEx.Resize().Enabled = c.resize;
        formEx.Placement().SetMoveable(TFormMoveableStyle::fmsAlways);
        int begins = 0;
        int ends = 0;
        QObject::connect(&formEx, &TFormEx::OnBeginSizeMove, [&] { ++begins; });
        QObject::connect(&formEx, &TFormEx::OnEndSizeMove, [&] { ++ends; });
        // Positions are taken on the screen: the window moves under the mouse.
        const QPoint start = form.mapToGlobal(c.from);
        mouse(form, QEvent::MouseButtonPress, c.from, Qt::LeftButton);
        EXPECT_EQ(begins, 1) << c.why;
        // The target is built from the screen start point. The release below is computed after the
        // form has already moved, so its client point differs but names the same screen point, and
        // the geometry does not shift a second time.
        mouse(form, QEvent::MouseMove, form.mapFromGlobal(start + QPoint(30, 20)), Qt::LeftButton);
        EXPECT_EQ(ends, 0) << c.why;
        mouse(form, QEvent::MouseButtonRelease, form.mapFromGlobal(start + QPoint(30, 20)), Qt::NoButton);
        EXPECT_EQ(ends, 1) << c.why;
        EXPECT_EQ(form.geometry(), c.after) << c.why;
    }
}

// With fmsNever, a move made by code is undone and pos() stays put. Switching back to fmsDefault
// lets the same move take effect, so the lock lasts only while the style holds.
TEST(FormExWindow, ANeverMoveableFormKeepsItsPlace)
{
    QWidget form;
    form.setGeometry(300, 300, 200, 100);
    form.show();
    TFormEx formEx(&form);
    formEx.Placement().SetMoveable(TFormMoveableStyle::fmsNever);
    const QPoint place = form.pos();
    form.move(500, 500);
    EXPECT_EQ(form.pos(), place);
    formEx.Placement().SetMoveable(TFormMoveableStyle::fmsDefault);
    form.move(500, 500);
    EXPECT_EQ(form.pos(), QPoint(500, 500));
}

// Each pass minimises and then restores. With AlwaysMinimize the restore is reverted and OnRestore
// stays silent. Without it the form comes back and OnRestore fires once.
TEST(FormExWindow, AnAlwaysMinimizedFormStaysMinimized)
{
    for (const bool always : {true, false}) {
        QWidget form;
        form.show();
        TFormEx formEx(&form);
        formEx.Appearance().AlwaysMinimize = always;
        int restores = 0;
        QObject::connect(&formEx, &TFormEx::OnRestore, [&] { ++restores; });
        form.setWindowState(Qt::WindowMinimized);
        form.setWindowState(Qt::WindowNoState);
        EXPECT_EQ(form.isMinimized(), always) << always;
        EXPECT_EQ(restores, always ? 0 : 1) << always;
    }
}

// Adding and removing an application font are each expected to raise OnFontChange once.
// addApplicationFont returns a negative id when the file cannot be loaded, and then the test is
// skipped rather than failed.
TEST(FormExWindow, FontsAddedToTheSystemAreReported)
{
    QWidget form;
    TFormEx formEx(&form);
    int changes = 0;
    QObject::connect(&formEx, &TFormEx::OnFontChange, [&] { ++changes; });
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (id < 0)
        GTEST_SKIP() << "no font file to add";
    EXPECT_EQ(changes, 1);
    QFontDatabase::removeApplicationFont(id);
    EXPECT_EQ(changes, 2);
}

// The default cover with fcsGradient on 512 rows gives 256 bands of two rows each. Band b is drawn
// with blue 254 - b until it reaches 128, which happens at band 126. Every band after that keeps
// 128, and red stays 0.
TEST(FormCover, GradientBandsStepTowardTheDestination)
{
    TCover cover;
    cover.Style = TFormCoverStyle::fcsGradient;
    const QImage image = BuildCover(cover, QSize(10, 512));
    ASSERT_EQ(image.size(), QSize(10, 512));
    // Every band is two rows; blue goes 254, 253, ... down to 128 at band 126.
    const struct {
        int band;
        int blue;
    } bands[] = {{0, 254}, {1, 253}, {100, 154}, {126, 128}, {127, 128}, {255, 128}};
    // Both rows of each band are checked, so a band that is one row short or one row long fails.
    // For example, band 100 must read blue 154 on rows 200 and 201.
    for (const auto& b : bands) {
        EXPECT_EQ(qBlue(image.pixel(5, 2 * b.band)), b.blue) << b.band;
        EXPECT_EQ(qBlue(image.pixel(5, 2 * b.band + 1)), b.blue) << b.band;
        EXPECT_EQ(qRed(image.pixel(5, 2 * b.band)), 0);
    }
    // Fewer rows than bands: band i starts at row i * h / 256.
    const QImage shallow = BuildCover(cover, QSize(4, 100));
    // With h = 100, the start rows 0 * 100 / 256, 1 * 100 / 256 and 2 * 100 / 256 all truncate to
    // 0, and band 3 starts at row 1. So row 0 keeps band 2's blue, 252.
    EXPECT_EQ(qBlue(shallow.pixel(0, 0)), 254 - 2); // row 0 is last drawn by band 2
    EXPECT_EQ(qBlue(shallow.pixel(0, 99)), 128);
}

// A white 4 x 3 picture is drawn on a black 20 x 19 cover. Each row names one pixel the picture
// must cover and one it must leave black.
TEST(FormCover, PicturesArePlacedByTheirDrawMethod)
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    struct PlaceCase {
        TDrawMethod method;
        QPoint white;
        QPoint black;
    };
    const PlaceCase cases[] = {
        {TDrawMethod::dmNormal, {1, 1}, {0, 0}}, // at (1, 1)
        {TDrawMethod::dmNormal, {4, 3}, {5, 1}}, // 4 x 3 from (1, 1)
        {TDrawMethod::dmCenter, {8, 8}, {7, 8}}, // at ((20 - 4) / 2, (19 - 3) / 2) = (8, 8)
        {TDrawMethod::dmTile, {1, 0}, {0, 0}},   // columns start at 1, rows at 0
        {TDrawMethod::dmTile, {19, 18}, {0, 18}},
        {TDrawMethod::dmStretch, {19, 18}, {0, 5}}, // from (1, 1) over the client size
    };
    TCover cover;
    cover.Style = TFormCoverStyle::fcsImage;
    cover.Image.Image = picture;
    for (const PlaceCase& c : cases) {
        cover.Image.DrawMethod = c.method;
        const QImage image = BuildCover(cover, QSize(20, 19));
        EXPECT_EQ(image.pixel(c.white), qRgb(255, 255, 255)) << int(c.method) << " " << c.white.x();
        EXPECT_EQ(image.pixel(c.black), qRgb(0, 0, 0)) << int(c.method) << " " << c.black.x();
    }
    // A null picture yields a null cover. The fcsNone style yields a null cover even when a
    // picture is set.
    cover.Image.Image = QImage();
    EXPECT_TRUE(BuildCover(cover, QSize(20, 19)).isNull());
    cover.Style = TFormCoverStyle::fcsNone;
    cover.Image.Image = picture;
    EXPECT_TRUE(BuildCover(cover, QSize(20, 19)).isNull());
}

// At 512 rows, row 0 is band 0 (blue 254) and row 500 is band 250, which is clamped to 128. After
// the resize to 256 rows each band is one row high, so row 1 is band 1 with blue 253.
TEST(FormExWindow, TheCoverIsPaintedUnderTheForm)
{
    QWidget form;
    form.resize(64, 512);
    TFormEx formEx(&form);
    TCover cover;
    cover.Style = TFormCoverStyle::fcsGradient;
    formEx.Appearance().SetCover(cover);
    const QImage shot = form.grab().toImage();
    EXPECT_EQ(qBlue(shot.pixel(10, 0)), 254);
    EXPECT_EQ(qBlue(shot.pixel(10, 500)), 128);
    form.resize(64, 256); // rebuilt for the new size at the next paint
    const QImage smaller = form.grab().toImage();
    // The rebuilt bitmap must match the new client size, 64 x 256.
    EXPECT_EQ(formEx.CoverBitmap().size(), QSize(64, 256));
    EXPECT_EQ(qBlue(smaller.pixel(10, 1)), 253);
}

// A 16 x 16 pixmap filled with one colour, so the centre pixel of the window icon shows which icon
// is current.
QIcon solidIcon(QColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Step is called by hand, so the test never waits on the 50 ms delay. The first Step shows icon 0
// (red), the second icon 1 (green), and the third wraps back to icon 0.
TEST(FormExWindow, TheAnimatedIconStepsThroughItsIcons)
{
    QWidget form;
    TFormEx formEx(&form);
    TAnimatedIcon& animated = formEx.Appearance().AnimatedIcon();
    animated.SetIcons({solidIcon(Qt::red), solidIcon(Qt::green)});
    animated.SetDelay(50);
    animated.SetEnabled(true);
    EXPECT_TRUE(animated.Enabled());
    // Reads the centre pixel of the window icon rendered at 16 x 16.
    const auto iconColor = [&] { return form.windowIcon().pixmap(16, 16).toImage().pixel(8, 8); };
    animated.Step();
    EXPECT_EQ(iconColor(), qRgb(255, 0, 0));
    animated.Step();
    EXPECT_EQ(iconColor(), qRgb(0, 255, 0));
    animated.Step(); // wraps
    EXPECT_EQ(iconColor(), qRgb(255, 0, 0));
    animated.SetEnabled(false);
    EXPECT_FALSE(animated.Enabled());
}

// A blue 16 x 16 PNG is saved into a scratch folder and loaded as a bitmap cursor whose pixels
// stay blue. A path with no file behind it is expected to fall back to the arrow cursor.
TEST(FormExWindow, TheCursorComesFromAnImageFile)
{
    morvel::test::ScratchFolder dir;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    const QString file = QString::fromStdString(dir / "arrow.png");
    ASSERT_TRUE(pixmap.save(file));
    QWidget form;
    TFormEx formEx(&form);
    formEx.Appearance().SetCursor(file);
    EXPECT_EQ(form.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form.cursor().pixmap().toImage().pixel(4, 4), qRgb(0, 0, 255));
    formEx.Appearance().SetCursor(QString::fromStdString(dir / "missing.png"));
    EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
}

// The down handler takes only the button, and Qt passes a slot fewer arguments than the signal
// carries. The button is printed by its Qt enum value: left 1, right 2, middle 4.
TEST(FormExWindow, TrayMessagesRaiseTheirEvents)
{
    QWidget form;
    TFormEx formEx(&form);
    std::vector<std::string> events;
    QPoint movedAt;
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseDown,
                     [&](Qt::MouseButton b) { events.push_back("down " + std::to_string(b)); });
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseUp, [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) {
        events.push_back("up " + std::to_string(b));
    });
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseMove, [&](Qt::KeyboardModifiers, QPoint p) {
        events.push_back("move");
        movedAt = p;
    });
    QObject::connect(&formEx, &TFormEx::OnTrayIconDblClick, [&] { events.push_back("double"); });
    // While the tray icon is disabled, the message is dropped without raising any event.
    formEx.TrayIcon().Message(TTrayMouseMessage::LeftUp);
    EXPECT_TRUE(events.empty()); // reported only while enabled
    formEx.TrayIcon().Enabled = true;
    for (const TTrayMouseMessage message :
         {TTrayMouseMessage::LeftUp, TTrayMouseMessage::RightUp, TTrayMouseMessage::MiddleUp,
          TTrayMouseMessage::MiddleDown, TTrayMouseMessage::Move, TTrayMouseMessage::LeftDblClick})
        formEx.TrayIcon().Message(message);
    EXPECT_EQ(events, (std::vector<std::string>{"up 1", "up 2", "up 4", "down 4", "move", "double"}));
    // A move reports the current pointer position, read from QCursor::pos.
    EXPECT_EQ(movedAt, QCursor::pos());
}

// Press and release say which button, the Shift, Ctrl and Alt keys held,
// and where the pointer is on the screen, as a move says the last two.
TEST(FormExWindow, TrayPressAndReleaseCarryTheKeysAndThePointer)
{
    QWidget form;
    TFormEx formEx(&form);
    formEx.TrayIcon().Enabled = true;
    struct Seen {
        std::string what;
        Qt::MouseButton button;
        Qt::KeyboardModifiers shift;
        QPoint position;
    };
    std::vector<Seen> seen;
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseDown, [&](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) {
        seen.push_back({"down", b, k, p});
    });
    QObject::connect(&formEx, &TFormEx::OnTrayIconMouseUp, [&](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) {
        seen.push_back({"up", b, k, p});
    });
    struct Message {
        TTrayMouseMessage message;
        const char* what;
        Qt::MouseButton button;
    };
    const Message messages[] = {
        {TTrayMouseMessage::LeftDown, "down", Qt::LeftButton},
        {TTrayMouseMessage::LeftUp, "up", Qt::LeftButton},
        {TTrayMouseMessage::RightDown, "down", Qt::RightButton},
        {TTrayMouseMessage::RightUp, "up", Qt::RightButton},
        {TTrayMouseMessage::MiddleDown, "down", Qt::MiddleButton},
        {TTrayMouseMessage::MiddleUp, "up", Qt::MiddleButton},
    };
    struct Held {
        Qt::Key key; // the last key pressed; Key_unknown: none
        Qt::KeyboardModifiers shift;
        QPoint pointer;
    };
    const Held helds[] = {
        {Qt::Key_unknown, Qt::NoModifier, QPoint(37, 21)},
        {Qt::Key_Shift, Qt::ShiftModifier, QPoint(120, 5)},
        {Qt::Key_Alt, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, QPoint(3, 240)},
    };
    for (const Held& held : helds) {
        // Labels any failure with the modifier set of the current pass.
        SCOPED_TRACE(held.shift.toInt());
        QCursor::setPos(held.pointer);
        // The key is pressed on the form before the messages and released only after them, so the
        // modifiers are held while each message is handled.
        if (held.key != Qt::Key_unknown)
            QTest::keyPress(&form, held.key, held.shift);
        seen.clear();
        for (const Message& m : messages)
            formEx.TrayIcon().Message(m.message);
        if (held.key != Qt::Key_unknown)
            QTest::keyRelease(&form, held.key);
        // ASSERT rather than EXPECT, because the loop below indexes seen by position.
        ASSERT_EQ(seen.size(), std::size(messages));
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].what, messages[i].what);
            EXPECT_EQ(seen[i].button, messages[i].button);
            EXPECT_EQ(seen[i].shift, held.shift);
            EXPECT_EQ(seen[i].position, held.pointer);
        }
    }
}

} // namespace

namespace {

TEST(FormExAppearance, TheCaptionRunsRoundAndComesBack)
{
    // The application display name is recorded here, because the scroll rewrites it while
    // IsMainWindow is set and must put it back when disabled.
    const QString appName = QGuiApplication::applicationDisplayName();
    QWidget form;
    form.setWindowTitle(QStringLiteral("before"));
    TFormEx formEx(&form);
    TCaptionScroll& scroll = formEx.Appearance().CaptionScroll();
    EXPECT_EQ(scroll.Caption(), "before") << "the title when the extension was made";
    scroll.SetCaption(QStringLiteral("abc"));
    scroll.Space = QStringLiteral("-");
    scroll.IsMainWindow = true;
    scroll.SetEnabled(true);
    EXPECT_EQ(form.windowTitle(), "abc");
    QStringList shown;
    for (int i = 0; i < 5; ++i) {
        scroll.Step();
        shown << form.windowTitle();
    }
    // The shown text is the caption followed by Space, "abc-". The first Step shows it unrotated,
    // each later Step rotates it left by one character, and after four steps the run is back at
    // "abc-".
    EXPECT_EQ(shown, (QStringList{"abc-", "bc-a", "c-ab", "-abc", "abc-"}));
    // With IsMainWindow on, the application display name follows the scrolled title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "abc-");
    scroll.Direction = TScrollDirection::dRight;
    scroll.SetCaption(QStringLiteral("abc")); // starts the run again
    shown.clear();
    for (int i = 0; i < 3; ++i) {
        scroll.Step();
        shown << form.windowTitle();
    }
    // With dRight, each Step after the first rotates right by one: "abc-", then "-abc", then
    // "c-ab".
    EXPECT_EQ(shown, (QStringList{"abc-", "-abc", "c-ab"}));
    scroll.SetEnabled(false);
    // Disabling brings back the title the form had when the extension was made, not the scrolled
    // caption.
    EXPECT_EQ(form.windowTitle(), "before");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), appName);
}

TEST(FormExAppearance, TheShapeOutlinesTheWindow)
{
    QWidget form;
    form.resize(100, 100);
    TFormEx formEx(&form);
    // A triangle; "x" is no point and is skipped.
    formEx.Appearance().SetShape(
        {QStringLiteral("0,0"), QStringLiteral("x"), QStringLiteral("79,0"), QStringLiteral("0,79")});
    const QRegion mask = form.mask();
    // After the (1, 1) shift the triangle's corners are (1, 1), (80, 1) and (1, 80). Point (5, 5)
    // lies inside. Point (70, 70) lies past the slanted edge, because 70 + 70 exceeds 81.
    EXPECT_TRUE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0))); // the points are moved by (1, 1)
    EXPECT_FALSE(mask.contains(QPoint(70, 70)));
    // An empty point list clears the mask.
    formEx.Appearance().SetShape({});
    EXPECT_TRUE(form.mask().isEmpty());
}

TEST(FormExAppearance, TheTitleBarGoesAndComesBack)
{
    QWidget form;
    form.show();
    TFormEx formEx(&form);
    // Changing window flags in Qt hides a widget, so the test also expects the form to still be
    // visible after the title bar goes.
    formEx.Appearance().SetShowTitleBar(false);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.isVisible());
    formEx.Appearance().SetShowTitleBar(true);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
}

} // namespace

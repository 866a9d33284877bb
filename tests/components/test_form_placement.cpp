/*
 * Tests TMvFormPlacement, which stores a form's window place and state in an INI section named
 * after the form and brings them back. The fixture makes a TForm1 at (100, 120), 300 x 200, whose
 * placement points at a scratch INI file. Each test shows, closes or destroys that form and reads
 * the file back through TIniFile. The frame is stored as "left,top,right,bottom" under a key
 * suffixed with the screen size and under a plain key, and the plain key serves when no key for
 * the current screen size exists. FrameOnScreens, which fits a stored frame onto a list of screen
 * rectangles, is tested on its own.
 */
#include "components/widgets/window/form_placement.h"
#include "components/base/ini_file.h"
#include "scratch_folder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvel {
namespace test_forms {

// A form class as the application declares it.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
    // When set, closeEvent ignores the close, so close() returns false and the placement is
    // expected not to save.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

} // namespace test_forms

namespace {

using test::ScratchFolder;
using test_forms::TForm1;

// Appends the primary screen's size to a key, for example "NormPos(1920x1080)", matching the
// per-screen keys the placement writes.
std::string screenKey(const std::string& key)
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return key + "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

// Formats the frame the way the placement stores it, as left and top followed by left + width and
// top + height. The default form with a 304 x 204 frame gives "100,120,404,324".
std::string frameText(const QWidget& form)
{
    const QRect frame = form.frameGeometry();
    return std::to_string(frame.left()) + "," + std::to_string(frame.top()) + "," +
           std::to_string(frame.left() + frame.width()) + "," + std::to_string(frame.top() + frame.height());
}

class FormPlacementTest : public ::testing::Test {
protected:
    // A placed form whose placement uses this test's file.
    std::unique_ptr<TForm1> makeForm(bool active)
    {
        auto form = std::make_unique<TForm1>();
        form->move(100, 120);
        form->resize(300, 200);
        // placement_ is overwritten on every call, so it always refers to the placement of the
        // form made last.
        placement_ = new TMvFormPlacement(form.get());
        placement_->SetIniFileName(ini_.FileName());
        placement_->SetActive(active);
        return form;
    }

    ScratchFolder folder_;
    TIniFile ini_{folder_ / "Morvel.ini"};
    TMvFormPlacement* placement_ = nullptr;
};

// The section name is the form's class name. A child widget adds its object name directly after
// the class name, and a plain QObject child adds it after a dot.
TEST_F(FormPlacementTest, SectionNames)
{
    TForm1 form;
    auto* edit = new QLineEdit(&form);
    edit->setObjectName("Edit1");
    QObject timer(&form);
    timer.setObjectName("Timer1");
    EXPECT_EQ(DefaultSectionName(&form), "TForm1");
    EXPECT_EQ(DefaultSectionName(edit), "TForm1Edit1");
    EXPECT_EQ(DefaultSectionName(&timer), "TForm1.Timer1");
    TMvFormPlacement placement(&form);
    EXPECT_EQ(placement.IniSection(), "TForm1");
    // By default a placement restores state and position only.
    EXPECT_EQ(placement.Options(), fpState | fpPosition);
}

// Each value, including a lone quote and an empty pair of single quotes, must read back exactly as
// written.
TEST_F(FormPlacementTest, QuotedValuesSurviveWriteAndRead)
{
    for (const std::string value : {"\"quoted\"", "'single'", "\"", "plain \"inner\" text", "''"}) {
        IniWriteString(ini_, "TForm1", "ActiveControl", value);
        EXPECT_EQ(ini_.ReadString("TForm1", "ActiveControl", ""), value);
    }
}

TEST_F(FormPlacementTest, SaveWritesTheFrameUnderEveryKey)
{
    auto form = makeForm(false);
    form->show();
    placement_->SavePlacement();
    // ReadSection returns the keys in file order, so the order in which the keys are written is
    // part of what is checked.
    EXPECT_EQ(ini_.ReadSection("TForm1"),
              (std::vector<std::string>{"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", screenKey("MinMaxPos"),
                                        "MinMaxPos", screenKey("NormPos"), "NormPos", "Visible"}));
    EXPECT_EQ(ini_.ReadString("TForm1", "NormPos", ""), frameText(*form));
    EXPECT_EQ(ini_.ReadString("TForm1", screenKey("NormPos"), ""), frameText(*form));
    EXPECT_EQ(ini_.ReadString("TForm1", "NormPos", ""), "100,120,404,324") << "offscreen frames are 2 pixels wide";
    // ShowCmd 1 is stored for a form in its normal state.
    EXPECT_EQ(ini_.ReadInteger("TForm1", "ShowCmd", 0), 1);
    EXPECT_EQ(ini_.ReadInteger("TForm1", "PixelsPerInch", 0),
              qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
    EXPECT_EQ(ini_.ReadString("TForm1", "Visible", ""), "0");
}

// The form is saved once at (150, 90), then made, shown and closed three more times. Each shown
// frame must equal the saved text, and each close must write it back unchanged, so the offset
// between frame and client cannot add up round after round.
TEST_F(FormPlacementTest, RoundTripsDoNotCreep)
{
    {
        auto form = makeForm(false);
        form->show();
        form->move(150, 90);
        placement_->SavePlacement();
    }
    const std::string saved = ini_.ReadString("TForm1", "NormPos", "");
    for (int round = 0; round < 3; ++round) {
        auto form = makeForm(true);
        form->show();
        EXPECT_EQ(frameText(*form), saved) << round;
        ASSERT_TRUE(form->close());
        EXPECT_EQ(ini_.ReadString("TForm1", "NormPos", ""), saved) << round;
    }
}

TEST_F(FormPlacementTest, OtherScreenSizeFallsBackToThePlainKey)
{
    // A key for another screen size is ignored when the current size differs.
    ini_.WriteString("TForm1", "NormPos(1024x768)", "10,10,210,110");
    ini_.WriteString("TForm1", "NormPos", "40,50,340,250");
    auto form = makeForm(true);
    form->show();
    EXPECT_EQ(frameText(*form), "40,50,340,250");

    ini_.WriteString("TForm1", screenKey("NormPos"), "60,70,260,170");
    auto second = makeForm(true);
    second->show();
    EXPECT_EQ(frameText(*second), "60,70,260,170");
}

// A stored place is applied only when the stored FormVersion is at least the form's version and
// the stored PixelsPerInch equals the screen's current value.
TEST_F(FormPlacementTest, ConditionsForRestoring)
{
    struct Case {
        const char* why;
        int storedVersion;
        int version;
        int pixelsOffset;
        bool restores;
    };
    const Case cases[] = {
        {"same version and pixels", 0, 0, 0, true},
        {"newer stored version", 3, 2, 0, true},
        {"stored version below the form's", 1, 2, 0, false},
        {"other pixels per inch", 0, 0, 24, false},
    };
    const int pixels = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    for (const Case& c : cases) {
        // The section is erased so that one case's save cannot feed the next.
        ini_.EraseSection("TForm1");
        ini_.WriteInteger("TForm1", "FormVersion", c.storedVersion);
        ini_.WriteInteger("TForm1", "PixelsPerInch", pixels + c.pixelsOffset);
        ini_.WriteString("TForm1", "NormPos", "30,40,330,240");
        auto form = makeForm(true);
        // The version is set before show, because an active placement restores when the form is
        // shown.
        placement_->SetVersion(c.version);
        form->show();
        EXPECT_EQ(frameText(*form) == "30,40,330,240", c.restores) << c.why;
    }
}

struct ScreenCase {
    // 64-bit edges, so cases can span the whole int32 range without overflow. An empty frame means
    // the stored place is not applied.
    std::int64_t left, top, right, bottom;
    std::optional<QRect> frame;
    const char* why;
};

// Worked cases. A 300 x 200 frame on no screen goes into the first screen's lower-right corner at
// (1920 - 300, 1080 - 200) = (1620, 880). Across the first edge, 220 columns on the first screen
// beat 80 on the second, so the frame goes to x 1620. From 1900 to 3000 it is mostly on the second
// screen, so x clamps to 1920. Past the second screen's corner, the frame lands at (3200 - 400,
// 1000 - 400) = (2800, 600).
TEST(FrameOnScreens, KeepsTheWindowWhollyOnAScreenOfItsSize)
{
    // Two screens side by side, the second smaller and lower.
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 800)};
    constexpr std::int64_t kMin = INT32_MIN;
    constexpr std::int64_t kMax = INT32_MAX;
    // clang-format off
    const ScreenCase cases[] = {
        {100, 120, 404, 324,        QRect(100, 120, 304, 204),   "on the first screen, as it stands"},
        {2000, 300, 2600, 700,      QRect(2000, 300, 600, 400),  "on the second screen, as it stands"},
        {0, 0, 33000, 33000,        QRect(0, 0, 1920, 1080),     "huge: the screen's size"},
        {kMin, kMin, kMax, kMax,    QRect(0, 0, 1920, 1080),     "the whole range of the numbers"},
        {-5000, -5000, -4000, -4500, QRect(0, 0, 1000, 500),     "off to the upper left: moved onto the first"},
        {9000, 9000, 9300, 9200,    QRect(1620, 880, 300, 200),  "on no screen: into the first's nearest corner"},
        {1700, 100, 2000, 500,      QRect(1620, 100, 300, 400),  "across the edge: onto the screen it overlaps most"},
        {1900, 300, 3000, 900,      QRect(1920, 300, 1100, 600), "mostly on the second"},
        {3000, 900, 3400, 1300,     QRect(2800, 600, 400, 400),  "past the second's lower right corner"},
        {10, 10, 310, 10,           QRect(10, 10, 300, 1),       "no height: one line"},
        {10, 10, 10, 300,           std::nullopt,                "no width: not applied"},
        {kMax, 0, kMin, 100,        std::nullopt,                "right before left: not applied"},
    };
    // clang-format on
    for (const ScreenCase& c : cases)
        EXPECT_EQ(FrameOnScreens(c.left, c.top, c.right, c.bottom, screens), c.frame) << c.why;
    // An empty screen list leaves nothing to fit the frame onto.
    EXPECT_EQ(FrameOnScreens(0, 0, 100, 100, {}), std::nullopt) << "no screen at all";
}

// A stored place of 33000 x 33000 took gigabytes for the window's buffer.
TEST_F(FormPlacementTest, AStoredPlaceIsKeptOnTheScreen)
{
    // availableGeometry is the screen minus areas reserved by the desktop. Both oversized places
    // must end up inside it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ini_.WriteString("TForm1", "NormPos", "0,0,33000,33000");
    auto form = makeForm(true);
    form->show();
    EXPECT_TRUE(screen.contains(form->frameGeometry())) << frameText(*form);
    ini_.WriteString("TForm1", "NormPos", "-2147483648,-2147483648,2147483647,2147483647");
    auto second = makeForm(true);
    second->show();
    EXPECT_TRUE(screen.contains(second->frameGeometry())) << frameText(*second);
}

// Restored before the window is up, when its border is not known yet.
TEST_F(FormPlacementTest, MissingNumbersTakeTheCurrentEdges)
{
    // The left and top parse as 30 and 40. The third field is not a number and the fourth is
    // absent, so right and bottom take the current edges, 100 + 300 = 400 and 120 + 200 = 320.
    ini_.WriteString("TForm1", "NormPos", "30, 40,x");
    auto form = makeForm(false);
    placement_->RestorePlacement();
    form->show();
    EXPECT_EQ(frameText(*form), "30,40,400,320");
}

// Saving before any restore writes nothing. Showing an active placement restores it, and only
// after that does a save write the section.
TEST_F(FormPlacementTest, NoSaveBeforeTheRestore)
{
    auto form = makeForm(true);
    placement_->SavePlacement();
    EXPECT_FALSE(ini_.SectionExists("TForm1"));
    form->show();
    placement_->SavePlacement();
    EXPECT_TRUE(ini_.SectionExists("TForm1"));
}

// The first close is refused, so no save happens. The second close is accepted and saves exactly
// once.
TEST_F(FormPlacementTest, SavesOnlyWhenTheCloseIsAllowed)
{
    auto form = makeForm(true);
    int saves = 0;
    QObject::connect(placement_, &TMvFormPlacement::OnSavePlacement, [&] { ++saves; });
    form->show();
    form->refuseClose = true;
    EXPECT_FALSE(form->close());
    EXPECT_EQ(saves, 0);
    form->refuseClose = false;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(saves, 1);
}

// The form is destroyed without an explicit save, which is expected to write a full placement.
// Visible is "1" because the form was shown.
TEST_F(FormPlacementTest, DestructionSavesWhenNothingWasSaved)
{
    {
        auto form = makeForm(true);
        form->show();
    }
    EXPECT_EQ(ini_.ReadString("TForm1", "Visible", ""), "1");
    EXPECT_EQ(ini_.ReadString("TForm1", "NormPos", ""), "100,120,404,324");
}

// A start ended at its password prompt never showed the window: the place
// the user left it in stays stored (none stays none), whichever way the
// window goes.
TEST_F(FormPlacementTest, AWindowNeverShownKeepsTheStoredPlace)
{
    // The empty string stands for no NormPos at all. ReadString defaults to "" as well, so one
    // comparison covers both cases.
    for (const std::string stored : {"300,200,900,800", ""}) {
        ini_.EraseSection("TForm1");
        if (!stored.empty())
            ini_.WriteString("TForm1", "NormPos", stored);
        {
            auto form = makeForm(true);
            placement_->RestorePlacement();
            placement_->SavePlacement();
            EXPECT_TRUE(form->close()) << "closing a hidden window";
        }
        EXPECT_EQ(ini_.ReadString("TForm1", "NormPos", ""), stored);
        EXPECT_FALSE(ini_.ValueExists("TForm1", "Visible")) << stored;
    }
}

// A stored ShowCmd of 3 comes back maximized under the default options. With fpPosition only, the
// same value is ignored.
TEST_F(FormPlacementTest, StoredStateWithStateOption)
{
    ini_.WriteInteger("TForm1", "ShowCmd", 3);
    auto form = makeForm(true);
    form->show();
    EXPECT_TRUE(form->isMaximized());

    ini_.WriteInteger("TForm1", "ShowCmd", 3);
    auto positionOnly = makeForm(true);
    placement_->SetOptions(fpPosition);
    positionOnly->show();
    EXPECT_FALSE(positionOnly->isMaximized());
}

// The active control is stored by its object name. A new form whose children carry the same names
// gets focus on the matching one.
TEST_F(FormPlacementTest, ActiveControlIsStoredAndFocused)
{
    {
        auto form = makeForm(true);
        placement_->SetOptions(fpPosition | fpActiveControl);
        auto* first = new QLineEdit(form.get());
        first->setObjectName("Edit1");
        auto* second = new QLineEdit(form.get());
        second->setObjectName("Edit2");
        form->show();
        // Focus is set after show, so the edit is visible and can take it.
        second->setFocus();
        placement_->SavePlacement();
    }
    EXPECT_EQ(ini_.ReadString("TForm1", "ActiveControl", ""), "Edit2");
    auto form = makeForm(true);
    placement_->SetOptions(fpPosition | fpActiveControl);
    auto* first = new QLineEdit(form.get());
    first->setObjectName("Edit1");
    auto* second = new QLineEdit(form.get());
    second->setObjectName("Edit2");
    form->show();
    EXPECT_EQ(form->focusWidget(), second);
}

TEST_F(FormPlacementTest, PreventResizeKeepsTheSize)
{
    auto form = makeForm(false);
    placement_->SetPreventResize(true);
    form->resize(500, 400);
    EXPECT_EQ(form->size(), QSize(300, 200));
    placement_->SetPreventResize(false);
    // Only the maximum tracking size is given. A 500 x 400 request is capped to 350 x 250.
    placement_->SetMinMaxInfo({.MaxTrackHeight = 250, .MaxTrackWidth = 350});
    form->resize(500, 400);
    EXPECT_EQ(form->size(), QSize(350, 250));
}

} // namespace
} // namespace morvel

#include "test_form_placement.moc"

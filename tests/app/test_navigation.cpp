// Stepping through the folder of the file shown, the slideshow and the
// automatic scrolling, the keys and the wheel, and the nine file lists.
#include "tests/app/view_fixture.h"

#include "app/dialogs/lists_dialog.h"
#include "app/window/text_pane.h"
#include "components/widgets/dialogs/open_dialog.h"
#include "components/base/file_utils.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Each test starts from a folder "step" holding three texts whose names differ in case, two plain
// pictures, an encrypted picture and a subfolder. The helpers below send the window the input a
// user would.
class Navigation : public ViewFixture {
protected:
    // Joins a bare name onto the step folder and returns the whole path as a string, which is how
    // the window reports its current file and its list.
    std::string step(const std::string& name) const { return dir / ("step/" + name); }

    void SetUp() override
    {
        ViewFixture::SetUp();
        // A folder whose name ends like a picture; the expected lists below leave it out, so only
        // files are listed, whatever their extension.
        fs::create_directories(dir / "step/folder.jpg");
        // Lower, upper and mixed case names, so the expected order shows that case is ignored: a,
        // b and c come before p1, p2 and p3, even though A and P are capitals.
        for (const char* name : {"b.txt", "A.txt", "c.TXT"})
            writeFile(step(name), kText);
        writeFile(step("p2.jpg"), pictureBytes("JPG", 8, 8));
        writeFile(step("P1.bmp"), pictureBytes("BMP", 8, 8));
        // p3.cpg is a copy of the fixture's encrypted picture; with the password set below it is
        // stepped onto like the others.
        fs::copy_file(enc("pic.cpg"), step("p3.cpg"));
        form->SetCurrentPassword(kPassword);
    }

    void open(const std::string& name)
    {
        // The list is filled after the file is shown; the tests below expect a picture to list
        // only pictures and a text the whole folder.
        form->ViewFile(name);
        form->FillFileList();
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> bare;
        // Strips the folder from each entry and keeps the order, so expectations can be written as
        // bare names.
        for (const std::string& name : form->FileList())
            bare.push_back(ExtractFileName(name));
        return bare;
    }

    // Key press and release as the user types them, to the window.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr)
    {
        // A child such as Memo1 can be given instead, to check that keys typed there still reach
        // the window; both press and release are sent because the window ignores a release whose
        // press it did not see.
        QWidget* target = to ? to : form;
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }

    void wheel(int delta)
    {
        // The event goes to the picture widget when one is visible, as a real wheel over the
        // picture would, and to the window otherwise.
        QWidget* target =
            form->PicturePane()->Image1()->isVisible() ? static_cast<QWidget*>(form->PicturePane()->Image1()) : form;
        // Only the vertical angle delta is set; 120 is one notch, and the wheel test below shows
        // that a negative delta steps forward.
        QWheelEvent event(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(Navigation, TheFileListHoldsTheFolderSortedWithoutCase)
{
    open(step("b.txt"));
    // Ignoring case the names compare as a.txt, b.txt, c.txt, p1.bmp, p2.jpg, p3.cpg, so the texts
    // come first; folder.jpg is absent.
    EXPECT_EQ(names(), (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "P1.bmp", "p2.jpg", "p3.cpg"}));
}

TEST_F(Navigation, WithAPictureShownOnlyPicturesAreListed)
{
    open(step("p2.jpg"));
    // The encrypted p3.cpg counts as a picture, and the three texts drop out.
    EXPECT_EQ(names(), (std::vector<std::string>{"P1.bmp", "p2.jpg", "p3.cpg"}));
}

TEST_F(Navigation, StepsInOrderAndWrapsAround)
{
    open(step("P1.bmp"));
    // The side labels name the files Previous and Next show, round the ends.
    EXPECT_EQ(form->PicturePane()->NameLabel(0)->text(), "p3.cpg");
    EXPECT_EQ(form->PicturePane()->NameLabel(2)->text(), "p2.jpg");
    // Status field 4 gives the position and the count: 1/3 for the first of three pictures.
    EXPECT_EQ(form->StatusText(4), "1/3");
    form->ViewNextImage1Click();
    EXPECT_EQ(form->CurrentFile(), step("p2.jpg"));
    EXPECT_EQ(form->PicturePane()->NameLabel(0)->text(), "P1.bmp");
    EXPECT_EQ(form->PicturePane()->NameLabel(2)->text(), "p3.cpg");
    form->ViewNextImage1Click();
    EXPECT_EQ(form->CurrentFile(), step("p3.cpg"));
    // The encrypted picture is opened with the password from SetUp and marked in status field 2.
    EXPECT_EQ(form->StatusText(2), "crypted");
    EXPECT_EQ(form->StatusText(4), "3/3");
    EXPECT_EQ(form->PicturePane()->NameLabel(0)->text(), "p2.jpg");
    EXPECT_EQ(form->PicturePane()->NameLabel(2)->text(), "P1.bmp"); // after the last comes the first
    form->ViewNextImage1Click();
    EXPECT_EQ(form->CurrentFile(), step("P1.bmp")); // the last wraps to the first
    form->ViewPreviousImage1Click();
    EXPECT_EQ(form->CurrentFile(), step("p3.cpg")); // the first wraps to the last
    EXPECT_EQ(form->PicturePane()->NameLabel(0)->text(), "p2.jpg");
    EXPECT_EQ(form->PicturePane()->NameLabel(2)->text(), "P1.bmp");
    // Showing the encrypted picture leaves nothing behind in the work folder.
    EXPECT_TRUE(listFolder(work()).empty());
}

TEST_F(Navigation, AFileGoneFromDiskIsDroppedAndTheNextOneShown)
{
    open(step("A.txt"));
    // Removed after the list was built, so the list still names it when Next is pressed.
    fs::remove(step("b.txt"));
    form->ViewNextImage1Click();
    EXPECT_EQ(form->CurrentFile(), step("c.TXT"));
    // The missing file is taken out of the list, not just stepped past.
    EXPECT_EQ(std::count(form->FileList().begin(), form->FileList().end(), step("b.txt")), 0);
    // The last entry gone: the step goes round to the first.
    open(step("p2.jpg"));
    fs::remove(step("p3.cpg"));
    form->ViewNextImage1Click();
    EXPECT_EQ(form->CurrentFile(), step("P1.bmp"));
}

TEST_F(Navigation, AnEmptyListStepsNowhere)
{
    // Nothing is open, so the list is empty; neither step changes anything, and the current file
    // stays the empty string.
    form->ViewNextImage1Click();
    form->ViewPreviousImage1Click();
    EXPECT_EQ(form->CurrentFile(), "");
}

TEST_F(Navigation, TheSlideshowStepsOnItsTimer)
{
    open(step("P1.bmp"));
    // 200 ms keeps the wait short; for a picture the action starts only the slide timer and puts a
    // star in status field 3.
    form->Slideshow().SlideTimer().setInterval(200);
    form->Menus().slideshow1->trigger();
    EXPECT_TRUE(form->Slideshow().SlideTimer().isActive());
    EXPECT_FALSE(form->Slideshow().ScrollTimer().isActive());
    EXPECT_EQ(form->StatusText(3), "*");
    QElapsedTimer waited;
    waited.start();
    // Spins the event loop in 50 ms slices until the timer has stepped; the 10 second cap keeps a
    // timer that never fires from hanging the run, so the expectation below fails instead.
    while (form->CurrentFile() == step("P1.bmp") && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(form->CurrentFile(), step("p2.jpg"));
    EXPECT_TRUE(form->Slideshow().SlideTimer().isActive());

    // The same action toggles the show off and blanks the star.
    form->Menus().slideshow1->trigger();
    EXPECT_FALSE(form->Slideshow().SlideTimer().isActive());
    EXPECT_EQ(form->StatusText(3), " ");
}

TEST_F(Navigation, AnIntervalOfZeroRunsNoSlideshow)
{
    open(step("P1.bmp"));
    // With an interval of zero the action does not start the timer.
    form->Slideshow().SlideTimer().setInterval(0);
    form->Menus().slideshow1->trigger();
    EXPECT_FALSE(form->Slideshow().SlideTimer().isActive());
}

TEST_F(Navigation, TextsScrollAutomaticallyAndPagesNot)
{
    std::string lines;
    // Four hundred lines give the scroll bar far more range than the ticks below use.
    for (int i = 0; i < 400; ++i)
        lines += "line " + std::to_string(i) + "\n";
    writeFile(step("long.txt"), lines);
    open(step("long.txt"));
    EXPECT_EQ(form->Menus().slideshow1->text(), "Auto&scroll");
    // A one-minute interval keeps the timer from firing on its own, so ticks happen only where the
    // test calls the handler directly.
    form->Slideshow().ScrollTimer().setInterval(60000);
    form->Menus().slideshow1->trigger();
    EXPECT_TRUE(form->Slideshow().ScrollTimer().isActive());
    EXPECT_FALSE(form->Slideshow().SlideTimer().isActive());
    form->Options().AutoScrollRows = 3;
    // Lets the text lay out, so the scroll bar has its range before it is checked.
    QApplication::processEvents();
    ASSERT_TRUE(form->Memo1()->ShowsPlain());
    QScrollBar* bar = form->Memo1()->Plain().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3 * bar->singleStep());
    ASSERT_EQ(bar->value(), 0);
    // Each tick brings the next text line to the top: three rows, three lines.
    form->Timer_AutoScrollTimer();
    EXPECT_EQ(form->Memo1()->Plain().TopPiece(), 3);
    EXPECT_EQ(bar->value(), 3);
    form->Options().AutoScrollRows = 1;
    form->Timer_AutoScrollTimer();
    EXPECT_EQ(form->Memo1()->Plain().TopPiece(), 4);
    form->Menus().slideshow1->trigger();
    EXPECT_FALSE(form->Slideshow().ScrollTimer().isActive());

    // With the htm page shown, the action starts neither the scroll timer nor the slide timer.
    form->ViewFile(plain("page.htm"));
    form->Menus().slideshow1->trigger();
    EXPECT_FALSE(form->Slideshow().ScrollTimer().isActive());
    EXPECT_FALSE(form->Slideshow().SlideTimer().isActive());
}

TEST_F(Navigation, OpeningAFileStopsTheSlideshow)
{
    open(step("P1.bmp"));
    form->Slideshow().SlideTimer().setInterval(60000);
    form->Menus().slideshow1->trigger();
    ASSERT_TRUE(form->Slideshow().SlideTimer().isActive());
    // The open dialog's runner is replaced so that no real dialog appears; it answers Rejected at
    // once.
    form->findChild<TMvOpenDialog2000*>()->Runner = [](QFileDialog&) { return static_cast<int>(QDialog::Rejected); };
    form->Open1Click(); // the open dialog is cancelled
    // Even a cancelled open stops the show and unchecks the action.
    EXPECT_FALSE(form->Slideshow().SlideTimer().isActive());
    EXPECT_FALSE(form->Menus().slideshow1->isChecked());
}

TEST_F(Navigation, SpaceAndBackspaceStep)
{
    open(step("A.txt"));
    // Sent to the text widget, as if typed while it has the focus; Space still steps forward.
    type(Qt::Key_Space, Qt::NoModifier, form->Memo1());
    EXPECT_EQ(form->CurrentFile(), step("b.txt"));
    type(Qt::Key_Backspace);
    EXPECT_EQ(form->CurrentFile(), step("A.txt"));
}

TEST_F(Navigation, EscapeClosesTheWindow)
{
    type(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Navigation, AKeyReleasedHereButPressedElsewhereDoesNothing)
{
    open(step("A.txt"));
    // A release with no press before it, as when the key went down in another window.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &release);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(Navigation, EscapeThatClosesTheListsDialogLeavesTheWindowOpen)
{
    open(step("p2.jpg"));
    // Digit 1 puts p2.jpg on list 1; the check at the end shows that the Escape keys changed
    // nothing there.
    type(Qt::Key_1);
    ASSERT_NE(form->Navigator().SessionList(1), nullptr);
    form->Lists1Click();
    QDialog& lists = *form->Lists_Dlg;
    ASSERT_TRUE(lists.isVisible());
    // The press goes where a real one would: to the dialog's focus widget, or to the dialog itself
    // if nothing has the focus.
    QWidget* focus = lists.focusWidget() ? lists.focusWidget() : &lists;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    EXPECT_FALSE(lists.isVisible());
    // Held a moment longer, the key repeats into the window below and comes
    // up there: it went down in the dialog all the same.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::KeyPress}) {
        // The last argument marks the event as an auto-repeat while the key is held.
        QKeyEvent repeat(type, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(form, &repeat);
    }
    // The final, non-repeated release is the one the window would act on; the press began in the
    // dialog, so the window stays open.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &release);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(*form->Navigator().SessionList(1), std::vector<std::string>{step("p2.jpg")});
}

TEST_F(Navigation, AKeyThatWentDownBeforeTheWindowLostTheFocusDoesNothing)
{
    open(step("A.txt"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(form, &press);
    // Losing activation between press and release makes the window forget the press, so the
    // release below steps nowhere.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form, &deactivate);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(form, &release);
    EXPECT_EQ(form->CurrentFile(), step("A.txt"));
    // A fresh press and release after that steps as usual.
    type(Qt::Key_Space);
    EXPECT_EQ(form->CurrentFile(), step("b.txt"));
}

TEST_F(Navigation, DigitsAddTheFileToTheirListOnce)
{
    open(step("A.txt"));
    type(Qt::Key_3);
    ASSERT_NE(form->Navigator().SessionList(3), nullptr);
    EXPECT_EQ(*form->Navigator().SessionList(3), std::vector<std::string>{step("A.txt")});
    EXPECT_EQ(form->StatusText(4), "added to filelist 3");
    // Status field 4 is overwritten, so a second report would show.
    form->SetStatus(std::nullopt, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("other"));
    type(Qt::Key_3);
    EXPECT_EQ(form->Navigator().SessionList(3)->size(), 1u);
    EXPECT_EQ(form->StatusText(4), "other"); // reported only the first time

    form->ViewNextImage1Click();
    type(Qt::Key_3);
    // Digits append in the order typed: list 3 gets b.txt after A.txt, and list 9 starts with
    // b.txt.
    type(Qt::Key_9);
    EXPECT_EQ(*form->Navigator().SessionList(3), (std::vector<std::string>{step("A.txt"), step("b.txt")}));
    EXPECT_EQ(*form->Navigator().SessionList(9), std::vector<std::string>{step("b.txt")});
    // The keypad's digits are not list keys; lists exist only once used.
    type(Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(form->Navigator().SessionList(5), nullptr);
    // Indices 0 and 10 were never filled either, and also give null.
    EXPECT_EQ(form->Navigator().SessionList(0), nullptr);
    EXPECT_EQ(form->Navigator().SessionList(10), nullptr);
}

TEST_F(Navigation, NothingShownAddsNothing)
{
    // With no file shown, no list is created at all, not even an empty one.
    form->AddToList(1);
    EXPECT_EQ(form->Navigator().SessionList(1), nullptr);
}

TEST_F(Navigation, TheWheelStepsThroughPicturesOnly)
{
    open(step("P1.bmp"));
    wheel(-120);
    EXPECT_EQ(form->CurrentFile(), step("p2.jpg"));
    wheel(120);
    EXPECT_EQ(form->CurrentFile(), step("P1.bmp"));
    // Half a notch is no step yet.
    wheel(-60);
    EXPECT_EQ(form->CurrentFile(), step("P1.bmp"));
    // The second half completes the notch: -60 + -60 = -120, one step.
    wheel(-60);
    EXPECT_EQ(form->CurrentFile(), step("p2.jpg"));

    open(step("A.txt"));
    // With a text shown, the wheel steps nothing.
    wheel(-120);
    EXPECT_EQ(form->CurrentFile(), step("A.txt"));
}

} // namespace
} // namespace morvel::test

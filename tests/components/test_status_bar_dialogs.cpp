/*
 * Exercises the status bar, the folder and file dialogs and the Windows-1252 conversion. The
 * status-bar tests build panels with SetPanels and then check three things: panel texts, an
 * overlay widget that sits on the bar without changing the window's size, and hint text. The hint
 * hides every child of the bar, and once it is cleared the bar restores what the program wanted
 * visible. A signal that follows the palette of the bar's current parent is also checked. The
 * dialog tests replace the modal run with a Runner that receives the QFileDialog, prepares it and
 * returns the dialog code, so Execute finishes without a user.
 */
#include "components/widgets/encoding/ansi_codepage.h"
#include "components/widgets/dialogs/browse_folder.h"
#include "components/widgets/dialogs/open_dialog.h"
#include "components/widgets/controls/status_bar.h"
#include "tests/components/scratch_folder.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <gtest/gtest.h>

#include <filesystem>

using namespace morvel;
using morvel::test::ScratchFolder;

TEST(StatusBar, PanelsHoldTheirTexts)
{
    TMvStatusBar bar;
    // Each brace is one panel with its width first; the fourth also gives an alignment.
    bar.SetPanels({{250}, {130}, {80}, {15, Qt::AlignCenter}, {50}});
    ASSERT_EQ(bar.PanelCount(), 5);
    bar.SetPanelText(2, QStringLiteral("crypted"));
    EXPECT_EQ(bar.PanelText(2), "crypted");
    // An index past the five panels reads as an empty string.
    EXPECT_EQ(bar.PanelText(7), QString());
    // No expectation follows the negative index; the test only requires the call to return.
    bar.SetPanelText(-1, QStringLiteral("ignored"));
}

TEST(StatusBar, AnOverlayNeverResizesTheWindow)
{
    QMainWindow window;
    auto* bar = new TMvStatusBar;
    bar->SetPanels({{250}, {130}, {80}, {15, Qt::AlignCenter}, {50}});
    window.setStatusBar(bar);
    auto* progress = new QProgressBar;
    progress->setMaximumWidth(160);
    progress->hide();
    bar->SetOverlay(progress);
    window.resize(10, 10); // as narrow as the window may be
    window.show();
    // Events are processed so the window's first layout and size settle before they are measured.
    QCoreApplication::processEvents();
    const QSize narrow = window.size();
    const QSize least = window.minimumSizeHint();

    progress->show();
    QCoreApplication::processEvents();
    // Showing the overlay must leave both the actual size and the minimum size hint as they were,
    // even at the narrowest width.
    EXPECT_EQ(window.size(), narrow);
    EXPECT_EQ(window.minimumSizeHint(), least);
    // Comparing against rect() treats the overlay's geometry as being in the bar's coordinates.
    EXPECT_TRUE(bar->rect().contains(progress->geometry())) << "the bar shows on the status bar";
    EXPECT_GT(progress->width(), 0);
    EXPECT_LE(progress->width(), 160);

    window.resize(narrow.width() + 300, narrow.height());
    QCoreApplication::processEvents();
    // After widening by 300 pixels, the overlay's right edge must match that of the last QLabel
    // child found on the bar.
    EXPECT_EQ(progress->geometry().right(), bar->findChildren<QLabel*>().back()->geometry().right())
        << "it follows the right end of the last panel";
    progress->hide();
    QCoreApplication::processEvents();
    // Hiding the overlay keeps the widened size.
    EXPECT_EQ(window.size(), QSize(narrow.width() + 300, narrow.height()));
}

TEST(StatusBar, AHintTakesTheWholeBarUntilCleared)
{
    TMvStatusBar bar;
    bar.SetPanels({{100}, {100}});
    auto* progress = new QProgressBar(&bar);
    bar.addWidget(progress);
    bar.show();
    // The panel labels are collected before the hint so the same widgets are checked afterward.
    const auto panels = bar.findChildren<QLabel*>();
    bar.ShowHintText(QStringLiteral("  a hint  "));
    // The hint is trimmed: "  a hint  " becomes "a hint".
    EXPECT_EQ(bar.currentMessage(), "a hint");
    bar.ShowHintText(QString());
    EXPECT_EQ(bar.currentMessage(), QString());
    for (QLabel* panel : panels)
        EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(progress->isVisible());
}

TEST(StatusBar, AHintHidesEveryChildAndBringsThemBack)
{
    QMainWindow window;
    auto* bar = new TMvStatusBar;
    bar->SetPanels({{100}, {100}});
    window.setStatusBar(bar);
    auto* progress = new QProgressBar;
    auto* permanent = new QLabel(QStringLiteral("kept"));
    bar->SetOverlay(progress);
    bar->addPermanentWidget(permanent);
    window.show();
    QCoreApplication::processEvents();
    const auto panels = bar->findChildren<QLabel*>();
    ASSERT_TRUE(progress->isVisible());

    // Panels and the overlay are hidden while the hint shows; clearing it with an empty string
    // brings back the panels, the overlay and the permanent widget.
    bar->ShowHintText(QStringLiteral("a hint"));
    for (QLabel* panel : panels)
        EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(progress->isVisible()) << "the progress bar must not cover the hint";

    bar->ShowHintText(QString());
    for (QLabel* panel : panels)
        EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(permanent->isVisible());
}

TEST(StatusBar, WhatTheProgramShowsOrHidesDuringAHintHolds)
{
    QMainWindow window;
    auto* bar = new TMvStatusBar;
    bar->SetPanels({{100}});
    window.setStatusBar(bar);
    auto* progress = new QProgressBar;
    auto* late = new QProgressBar;
    late->hide();
    bar->SetOverlay(progress);
    bar->addPermanentWidget(late);
    window.show();
    QCoreApplication::processEvents();

    bar->ShowHintText(QStringLiteral("a hint"));
    progress->hide(); // a job ends under the hint
    late->show();     // another starts
    QCoreApplication::processEvents();
    EXPECT_FALSE(late->isVisible()) << "a child shown under the hint waits for its end";

    // Clearing the hint applies what changed beneath it: progress, hidden during the hint, stays
    // hidden, and late, shown during it, appears only now.
    bar->ShowHintText(QString());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(late->isVisible());
}

TEST(StatusBar, TellsWhenTheParentsColoursChange)
{
    QWidget first;
    QWidget second;
    auto* bar = new TMvStatusBar(&first);
    int raised = 0;
    QObject::connect(bar, &TMvStatusBar::OnParentColorChange, [&raised] { ++raised; });
    QPalette palette = first.palette();
    palette.setColor(QPalette::Window, Qt::darkCyan);
    first.setPalette(palette);
    EXPECT_GE(raised, 1);

    bar->setParent(&second);
    // Counting restarts after the move, so any signal raised by the reparenting itself does not
    // count.
    raised = 0;
    first.setPalette(QPalette(Qt::red));
    EXPECT_EQ(raised, 0) << "the old parent is no longer watched";
    second.setPalette(QPalette(Qt::green));
    EXPECT_GE(raised, 1);
}

TEST(BrowseFolder, CancelKeepsTheFolder)
{
    TMvBrowseFolder browse;
    browse.Directory = QStringLiteral("/tmp");
    // The Runner stands in for running the dialog; returning Rejected makes Execute return false
    // and leave Directory as it was.
    browse.Runner = [](QFileDialog&) { return static_cast<int>(QDialog::Rejected); };
    EXPECT_FALSE(browse.Execute());
    EXPECT_EQ(browse.Directory, "/tmp");
}

TEST(BrowseFolder, OkGivesTheChosenFolder)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "chosen");
    TMvBrowseFolder browse;
    browse.Position = TMvFolderPos::fpScreenCenter;
    // The Runner points the dialog at the new folder and selects it before reporting Accepted, so
    // Execute reads the choice from the dialog.
    browse.Runner = [&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(dir / "chosen"));
        dialog.selectFile(QString::fromStdString(dir / "chosen"));
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(browse.Execute());
    // Directory gets the full path, DisplayName only its last part, "chosen".
    EXPECT_EQ(browse.Directory, QString::fromStdString(dir / "chosen"));
    EXPECT_EQ(browse.DisplayName, "chosen");
}

TEST(OpenDialog, CancelChoosesNothing)
{
    TMvOpenDialog2000 open;
    open.FileName = QStringLiteral("/tmp/before.txt");
    open.Runner = [](QFileDialog&) { return static_cast<int>(QDialog::Rejected); };
    EXPECT_FALSE(open.Execute());
    // Cancelling leaves the earlier FileName untouched.
    EXPECT_EQ(open.FileName, "/tmp/before.txt");
}

TEST(Windows1252, RoundTripsEveryByte)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    // Each of the 256 bytes becomes exactly one character.
    const QString text = FromWindows1252(bytes);
    EXPECT_EQ(text.size(), 256);
    // 0x80 to 0x9F is where Windows-1252 departs from Latin-1, so these two checks catch a plain
    // widening of each byte; 0xE9 lies where the two agree.
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xE9], QChar(0x00E9));
    // Converting back must give every byte again, in order.
    EXPECT_EQ(ToWindows1252(text), bytes);
}

TEST(Windows1252, UnmappableCharactersBecomeQuestionMarks)
{
    // Characters in the code page take their single byte: U+00E4 becomes 0xE4 and U+20AC becomes
    // 0x80.
    EXPECT_EQ(ToWindows1252(QStringLiteral("p\u00e4ss\u20ac")), "p\xE4ss\x80");
    // Each character outside the code page becomes one '?', and the one beyond U+FFFF, held as two
    // UTF-16 units, still yields a single '?'.
    EXPECT_EQ(ToWindows1252(QStringLiteral("\u0416\U0001F600x")), "??x");
}

// What the window shows fits it, on a real X server at two window sizes: the
// text pane fills its area to the left edge, the name labels of a picture
// larger than the window sit above the horizontal scroll bar, and the status
// panels are wide enough for their texts.
#include "app/window/application_forms.h"
#include "app/window/main_window.h"
#include "app/window/picture_pane.h"
#include "app/window/text_pane.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/controls/status_bar.h"
#include "tests/components/scratch_folder.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

const QSize kSizes[] = {{760, 600}, {560, 430}};

class PanesFit : public ::testing::TestWithParam<QSize> {
protected:
    ScratchFolder dir;
    TForm1* form = nullptr;

    void SetUp() override
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform == nullptr || std::string(platform) != "xcb")
            GTEST_SKIP() << "no real X server";
        fs::create_directories(dir / "files");
        SetMessageSink([](const QString&, QMessageBox::StandardButtons) { return QMessageBox::No; });
        form = CreateApplicationForms();
        form->SetWorkDir(dir / "work");
        form->resize(GetParam());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    void TearDown() override
    {
        // The form is deleted while the sink still answers No, so any question it asks as it
        // closes gets No too; the sink is cleared only after that.
        delete form;
        SetMessageSink({});
    }

    // The status panel that shows Text.
    QLabel* panelWith(const QString& text) const
    {
        // All QLabel descendants of the status bar are searched, and the first whose text matches
        // exactly is returned; with no match the result is null, which the caller asserts against.
        for (QLabel* label : form->MvStatusBar1()->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }

    void expectWholeText(const QString& text) const
    {
        const QLabel* panel = panelWith(text);
        ASSERT_NE(panel, nullptr) << text.toStdString();
        // contentsRect leaves out the label's frame and margins, so the text fits when its advance
        // width is no more than that width.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        // geometry().right() is x + width - 1, so a panel that ends on the bar's last pixel still
        // passes.
        EXPECT_LE(panel->geometry().right(), form->MvStatusBar1()->width()) << text.toStdString();
    }
};

TEST_P(PanesFit, TheTextPaneFillsItsAreaToTheLeftEdge)
{
    writeFile(dir / "files/notes.txt", "Some words on a white ground.\n");
    form->ViewFile(dir / "files/notes.txt");
    // The wait lets the event loop lay out and paint the pane before its geometry and pixels are
    // read.
    QTest::qWait(50);
    QWidget* area = form->centralWidget();
    EXPECT_EQ(form->Memo1()->geometry(), area->rect());
    const QImage shot = area->grab().toImage();
    const QColor ground = form->Memo1()->palette().color(QPalette::Base);
    // Inside the pane's frame, the strip left of the text, top to bottom,
    // is the text's ground; nothing of the window's black shows.
    const int frame = form->Memo1()->frameWidth();
    // About eight rows are sampled, stepping by a height/8 stride and keeping 4 pixels from the
    // top and bottom; for a height of 500 the rows are 4, 66, 128, and so on.
    for (int y = 4; y < shot.height() - 4; y += shot.height() / 8) {
        for (int x = 0; x < frame; ++x)
            EXPECT_NE(shot.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
        for (int x = frame; x < frame + TTextPane::kSelectionBarWidth; ++x)
            EXPECT_EQ(shot.pixelColor(x, y), ground) << x << "," << y;
    }
}

TEST_P(PanesFit, NameLabelsSitAboveTheScrollBarAndPanelsShowTheirTexts)
{
    // At 1600x1200 the picture is larger than both window sizes, so the picture area needs a
    // horizontal scroll bar.
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(QColor(200, 40, 40));
    ASSERT_TRUE(big.save(QString::fromStdString(dir / "files/b big.bmp")));
    // The names sort before and after "b big", so the folder holds three pictures with the one
    // shown in the middle.
    ASSERT_TRUE(big.save(QString::fromStdString(dir / "files/a before.bmp")));
    ASSERT_TRUE(big.save(QString::fromStdString(dir / "files/c after.bmp")));
    // With every fit and auto-size option off, the picture stays at full size and overflows the
    // window.
    form->Options().ZoomInToFit = form->Options().ZoomOutToFit = form->Options().AutoSize = false;
    form->ViewFile(dir / "files/b big.bmp");
    form->FillFileList();
    form->AddToList(3);
    QTest::qWait(50);

    auto* area = form->findChild<QScrollArea*>(QStringLiteral("PictureArea"));
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
    const QRect sight = area->viewport()->rect();
    for (int i = 0; i < 3; ++i) {
        const QLabel* label = form->PicturePane()->NameLabel(i);
        ASSERT_TRUE(label->isVisible()) << i;
        EXPECT_FALSE(label->text().isEmpty()) << i;
        // The scroll bars lie outside the viewport, so a label inside the viewport's rectangle is
        // not hidden under the horizontal bar.
        const QRect place(label->mapTo(area->viewport(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(sight.contains(place))
            << i << ": " << place.y() << "+" << place.height() << " in " << sight.height();
    }
    expectWholeText(form->StatusText(1));
    EXPECT_EQ(form->StatusText(1), "1600x1200( 1600x1200)");
    expectWholeText(form->StatusText(2));
    expectWholeText(form->StatusText(4));
    EXPECT_EQ(form->StatusText(4), "added to filelist 3");
}

INSTANTIATE_TEST_SUITE_P(TwoWindowSizes, PanesFit, ::testing::ValuesIn(kSizes));

} // namespace
} // namespace morvel::test

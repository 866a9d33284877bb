/*
 * Checks the low-level drawing helpers and viewer resources by painting into small offscreen
 * QImages and reading the pixels back. Each drawing test wraps a QPainter in a TQtCanvas inside
 * its own block, so the painter ends before any pixel is read; the text tests call painter.end()
 * instead. At and InkedRows turn the results into colour values and counts of inked rows that the
 * tests can compare.
 */
#include "htmlview/layout/draw_helpers.h"
#include "htmlview/images/mono_mask.h"
#include "htmlview/images/viewer_resources.h"
#include "htmlview/widget/painter_text.h"
#include "htmlview/widget/qt_canvas.h"

#include <QBitmap>
#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

using namespace morvel::htmlview;

namespace {

// Drops the alpha byte, so an RGB32 pixel read as 0xFF070707 compares equal to 0x070707u.
QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// Rows of the rectangle that hold any pixel other than the background.
int InkedRows(const QImage& image, QRgb background)
{
    int rows = 0;
    // The break moves on at the first non-background pixel, so each row counts at most once; a
    // blank image gives 0.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) != (background & 0xFFFFFF)) {
                ++rows;
                break;
            }
    return rows;
}

} // namespace

TEST(DrawHelpers, MaskedImageLeavesTheTargetUnderSetMaskPixels)
{
    // A two-pixel picture, red then blue, is stretched over a 4 by 2 target, so each source column
    // covers two target columns.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 255));
    QImage mask = NewMask(2, 1);
    // With column 1 of the mask transparent, the blue half is not drawn: target columns 2 and 3
    // keep their 7,7,7 fill while columns 0 and 1 turn red in both rows.
    SetMaskTransparent(mask, 1, 0);
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(qRgb(7, 7, 7));
    {
        QPainter painter(&target);
        TQtCanvas qtCanvas(painter);
        DrawMaskedImage(qtCanvas, picture, mask, 0, 0, 4, 2);
    }
    EXPECT_EQ(At(target, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(target, 1, 1), 0xFF0000u);
    EXPECT_EQ(At(target, 2, 0), 0x070707u);
    EXPECT_EQ(At(target, 3, 1), 0x070707u);
}

TEST(DrawHelpers, MaskedImageDrawsNothingOnAOneBitTarget)
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 0));
    QImage target(2, 2, QImage::Format_Mono);
    target.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    target.fill(1);
    {
        QPainter painter(&target);
        TQtCanvas qtCanvas(painter);
        DrawMaskedImage(qtCanvas, picture, NewMask(2, 2), 0, 0, 2, 2);
    }
    // Index 1 is white in the colour table set above; a black picture drawn onto this target would
    // have changed it to index 0.
    EXPECT_EQ(target.pixelIndex(0, 0), 1);
}

TEST(DrawHelpers, Border3DColours)
{
    struct Case {
        bool Raised;
        TColor Background;
        QColor TopLeft;
        QColor BottomRight;
    };
    const QColor shadow = ToQColor(clBtnShadow);
    const QColor highlight = ToQColor(clBtnHighlight);
    const QColor silver = ToQColor(clSilver);
    // Raised swaps the two colours; on a white background, with or without the PaletteRelative
    // bit, silver takes the highlight's place.
    const Case cases[] = {
        {false, clBtnFace, shadow, highlight},
        {true, clBtnFace, highlight, shadow},
        {false, clWhite | PaletteRelative, shadow, silver}, // white page: silver for the highlight
        {true, clWhite, silver, shadow},
    };
    for (const Case& c : cases) {
        QImage target(10, 8, QImage::Format_RGB32);
        target.fill(qRgb(1, 2, 3));
        {
            QPainter painter(&target);
            TQtCanvas qtCanvas(painter);
            // The rectangle runs from 1,1 to 9,7 and its right and bottom edges are exclusive, so
            // the top-left lines sit on X 1 and Y 1 and the bottom-right lines on X 8 and Y 6.
            Border3D(qtCanvas, 1, 1, 9, 7, c.Raised, c.Background);
        }
        EXPECT_EQ(target.pixelColor(1, 1), c.TopLeft);
        EXPECT_EQ(target.pixelColor(1, 5), c.TopLeft);
        EXPECT_EQ(target.pixelColor(7, 1), c.TopLeft);
        EXPECT_EQ(target.pixelColor(8, 6), c.BottomRight);
        EXPECT_EQ(target.pixelColor(8, 3), c.BottomRight);
        EXPECT_EQ(target.pixelColor(4, 6), c.BottomRight);
        EXPECT_EQ(At(target, 4, 3), 0x010203u); // inside untouched
        EXPECT_EQ(At(target, 9, 7), 0x010203u); // right and bottom edges are outside
    }
}

TEST(DrawHelpers, WrappedTextBreaksAtBlanksAndStopsAtTheBottom)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int line = metrics.height();
    // The target is made 2 * wordWidth + 2 wide, so two advances of "word " fit on a line but a
    // third does not, and six words need three lines of metrics.height() each.
    const int wordWidth = metrics.horizontalAdvance(QStringLiteral("word "));
    const auto draw = [&](int width, int height, const QString& text) {
        QImage target(width, height, QImage::Format_RGB32);
        target.fill(qRgb(255, 255, 255));
        QPainter painter(&target);
        painter.setFont(font);
        painter.setPen(Qt::black);
        DrawWrappedText(painter, QRect(0, 0, width, height), text);
        painter.end();
        return target;
    };
    // Two words a line: three lines for six words.
    const QImage three = draw(2 * wordWidth + 2, 3 * line, QStringLiteral("word word word word word word"));
    const QImage first = three.copy(0, 0, three.width(), line);
    const QImage last = three.copy(0, 2 * line, three.width(), line);
    EXPECT_GT(InkedRows(first, qRgb(255, 255, 255)), 0);
    EXPECT_GT(InkedRows(last, qRgb(255, 255, 255)), 0);
    // Only two lines fit: the third is not drawn.
    const QImage cut = draw(2 * wordWidth + 2, 3 * line - 1, QStringLiteral("word word word word word word"));
    // One pixel short of three lines, the third line no longer fits: the strip it would use, rows
    // 2 * line to 3 * line - 2, stays blank while the second line still has ink.
    EXPECT_EQ(InkedRows(cut.copy(0, 2 * line, cut.width(), line - 1), qRgb(255, 255, 255)), 0);
    EXPECT_GT(InkedRows(cut.copy(0, line, cut.width(), line), qRgb(255, 255, 255)), 0);
}

TEST(DrawHelpers, TextWidthNAndWriteLine)
{
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter painter(&target);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // TextWidthN measures only the first n characters: 3 gives the advance of "Hel", and 0 gives
    // 0.
    EXPECT_EQ(TextWidthN(painter, QStringLiteral("Hello"), 3), metrics.horizontalAdvance(QStringLiteral("Hel")));
    EXPECT_EQ(TextWidthN(painter, QStringLiteral("Hello"), 0), 0);
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteLine(buffer, "line");
    WriteLine(buffer, "");
    // WriteLine ends each line with CR LF, so an empty line still writes those two bytes.
    EXPECT_EQ(bytes, QByteArray("line\r\n\r\n"));
}

TEST(ViewerResources, PicturesAndCursorsForTheirRoles)
{
    EXPECT_EQ(WaitingImage().size(), QSize(16, 16));
    EXPECT_EQ(BrokenImage().size(), QSize(16, 16));
    ASSERT_EQ(BrokenImageMask().size(), QSize(16, 16));
    // The broken-image mask is transparent at its bottom-right corner and opaque at 5,5.
    EXPECT_TRUE(IsMaskTransparent(BrokenImageMask(), 15, 15));
    EXPECT_FALSE(IsMaskTransparent(BrokenImageMask(), 5, 5));
    EXPECT_EQ(ViewerCursor(crLink).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ViewerCursor(crText).shape(), Qt::IBeamCursor);
    EXPECT_EQ(ViewerCursor(crPanMode).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(ViewerCursor(crPanUp).shape(), Qt::UpArrowCursor);
    // crPanDown has no standard Qt shape and comes back as a bitmap cursor.
    EXPECT_EQ(ViewerCursor(crPanDown).shape(), Qt::BitmapCursor);
}

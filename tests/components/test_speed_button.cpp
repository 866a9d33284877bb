// The speed button: glyph strips and their state images, the shared glyph
// lists, grouped buttons, clicks and the layout of glyph and caption.
#include "components/widgets/controls/speed_button.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace morvel {
namespace {

// Fills a strip with one colour and marks its bottom-left pixel; the glyph tests read that pixel
// back as TransparentColor, so every strip they build carries (255, 0, 255) as its transparent
// colour.
QImage strip(int width, int height, QColor colour = QColor(10, 200, 30))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(0, height - 1, qRgb(255, 0, 255)); // the transparent colour
    return image;
}

// Press and release go straight to the widget through sendEvent, so they are handled before click
// returns and need no event loop; the release names LeftButton as its button but NoButton as the
// held buttons, and the two points may differ.
void click(QWidget& widget, QPoint press, QPoint release)
{
    QMouseEvent down(QEvent::MouseButtonPress, press, widget.mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, widget.mapToGlobal(release), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(&widget, &up);
}

TEST(ButtonGlyph, TheStripGivesTheNumberOfImages)
{
    struct Case {
        int width;
        int height;
        int expected;
    };
    const Case cases[] = {
        {80, 16, 5}, // five images side by side
        {40, 16, 5}, // not a multiple: the previous count stays
        {96, 16, 1}, // six would be too many
        {16, 16, 1},
    };
    // The same glyph serves all cases in order, so the 40-pixel strip, which 16 does not divide
    // evenly, is checked against the 5 left behind by the 80-pixel strip; reordering the cases
    // would change that expectation.
    TMvButtonGlyph glyph;
    for (const Case& c : cases) {
        glyph.SetGlyph(strip(c.width, c.height));
        EXPECT_EQ(glyph.NumGlyphs(), c.expected) << c.width << "x" << c.height;
    }
    // Read from the last strip set, whose bottom-left pixel strip() painted (255, 0, 255).
    EXPECT_EQ(glyph.TransparentColor(), QColor(255, 0, 255));
}

TEST(ButtonGlyph, StateImagesComeFromTheStripOrAreMade)
{
    TMvButtonGlyph glyph;
    QImage image = strip(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x)
            image.setPixel(x, y, qRgb(0, 0, 200)); // the second image
    glyph.SetGlyph(image);
    ASSERT_EQ(glyph.NumGlyphs(), 2);
    // With two images the disabled state takes the second one, so pixel (5, 5) of the state image
    // comes from pixel (21, 5) of the strip, which the loop painted blue.
    EXPECT_EQ(glyph.StateImage(bsDisabled).pixel(5, 5), qRgb(0, 0, 200));
    // Transparent where the strip has its transparent colour.
    EXPECT_EQ(qAlpha(glyph.StateImage(bsUp).pixel(0, 15)), 0);
    // The inactive look is gray: (77 R + 150 G + 29 B) / 256.
    const int level = (77 * 10 + 150 * 200 + 29 * 30) / 256;
    EXPECT_EQ(glyph.StateImage(bsInactive).pixel(5, 5), qRgb(level, level, level));
    // Fewer than three images: the pressed state looks like the up state.
    EXPECT_EQ(glyph.StateImage(bsDown), glyph.StateImage(bsUp));
}

TEST(GlyphCache, ListsArePerSizeAndFreedWhenUnused)
{
    TMvGlyphCache cache;
    TMvGlyphList* small = cache.GetList(16, 16);
    EXPECT_EQ(cache.GetList(16, 16), small);
    EXPECT_NE(cache.GetList(8, 8), small);
    const int first = small->AddMasked(strip(16, 16), QColor(255, 0, 255));
    const int second = small->AddMasked(strip(16, 16), QColor(255, 0, 255));
    // Both AddMasked calls go into the 16x16 list; the 8x8 list holds nothing but still counts in
    // ListCount.
    EXPECT_EQ(small->UsedCount(), 2);
    small->Delete(first);
    EXPECT_EQ(small->UsedCount(), 1);
    // A released slot is taken again first.
    EXPECT_EQ(small->AllocateIndex(), first);
    cache.ReturnList(small); // still in use
    EXPECT_EQ(cache.ListCount(), 2);
    small->Delete(second);
    // The first return, made while two images were in use, left both lists; this one, after second
    // is deleted, leaves a single list.
    cache.ReturnList(small);
    EXPECT_EQ(cache.ListCount(), 1);
}

TEST(SpeedButton, AGroupedButtonStaysDownUntilAnotherGoesDown)
{
    QWidget parent;
    auto* first = new TMvxSpeedButton(&parent);
    auto* second = new TMvxSpeedButton(&parent);
    second->move(30, 0);
    // Both buttons share group index 1, so pressing one releases the other; without a group a
    // button never stays down, as ReleasingOutsideDoesNotClick shows.
    first->SetGroupIndex(1);
    second->SetGroupIndex(1);
    parent.show();

    click(*first, {5, 5}, {5, 5});
    EXPECT_TRUE(first->Down());
    click(*first, {5, 5}, {5, 5}); // AllowAllUp is off
    EXPECT_TRUE(first->Down());
    // A grouped button held down reports bsExclusive.
    EXPECT_EQ(first->State(), bsExclusive);
    click(*second, {5, 5}, {5, 5});
    EXPECT_TRUE(second->Down());
    EXPECT_FALSE(first->Down());

    second->SetAllowAllUp(true);
    // AllowAllUp was set on second only, yet first reports it too, so the setting is shared by the
    // group; that lets the next click on second lift it and leave no button down.
    EXPECT_TRUE(first->AllowAllUp()); // the group takes it over
    click(*second, {5, 5}, {5, 5});
    EXPECT_FALSE(second->Down());
}

TEST(SpeedButton, ReleasingOutsideDoesNotClick)
{
    TMvxSpeedButton button;
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    // The release lands well outside the button, so the press ends without a click; the later
    // release one pixel off the press point still counts.
    click(button, {5, 5}, {100, 100});
    EXPECT_EQ(clicks, 0);
    click(button, {5, 5}, {6, 6});
    EXPECT_EQ(clicks, 1);
    // Without a group the button never stays down.
    button.SetDown(true);
    EXPECT_FALSE(button.Down());
}

TEST(SpeedButton, ModalResultClosesItsDialog)
{
    QDialog dialog;
    auto* button = new TMvxSpeedButton(&dialog);
    button->ModalResult = QDialog::Accepted;
    dialog.show();
    // click() emits clicked at once, and the button's ModalResult ends the parent dialog with that
    // code, so result and visibility can be checked straight after.
    button->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SpeedButton, DropDownMenuPoints)
{
    TMvxSpeedButton button;
    button.resize(40, 20);
    button.MenuPosition = TMvDropDownMenuPos::dmpBottom;
    // A 40x20 button with the menu below and left-aligned puts it at x = -1, one pixel left of the
    // button, and y = 20, the button's bottom edge.
    EXPECT_EQ(button.DropDownPoint(100), QPoint(-1, 20));
    button.MenuAlignment = TMvMenuAlignment::paRight;
    // Right alignment with a 100-wide menu starts it at 41 - 100 = -59, so its right edge sits at
    // 41.
    EXPECT_EQ(button.DropDownPoint(100), QPoint(41 - 100, 20));
    button.MenuPosition = TMvDropDownMenuPos::dmpRight;
    button.MenuAlignment = TMvMenuAlignment::paLeft;
    // To the right the menu starts at the button's width, 40, and one pixel above its top.
    EXPECT_EQ(button.DropDownPoint(100), QPoint(40, -1));
}

// The smallest rectangle holding every pixel of Colour; null when none.
QRect areaOf(const QImage& image, QRgb colour)
{
    QRect area;
    // Only the low 24 bits are compared, so an alpha byte in the grab cannot make a pixel miss.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                area |= QRect(x, y, 1, 1);
    return area;
}

QImage shotOf(TMvxSpeedButton& button)
{
    // Converting to RGB32 gives every shot the same format, so pixel values compare directly with
    // qRgb colours.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(SpeedButton, PaintsInEveryState)
{
    const QRgb glyph = qRgb(10, 200, 30);
    TMvxSpeedButton button;
    button.SetGlyph(strip(16, 16, QColor(glyph)));
    button.resize(40, 40);

    const QImage up = shotOf(button);
    const QRect glyphUp = areaOf(up, glyph);
    ASSERT_FALSE(glyphUp.isNull()) << "the glyph is drawn";
    // The face colour is sampled two pixels left of the glyph at its vertical centre; the frame
    // checks below compare against it.
    const QRgb face = up.pixel(glyphUp.left() - 2, glyphUp.center().y());
    EXPECT_NE(up.pixel(0, 0), face) << "a raised button has a frame";

    button.SetFlat(true);
    const QImage flat = shotOf(button);
    EXPECT_EQ(flat.pixel(0, 0), face) << "a flat button shows no frame until the mouse is over it";
    EXPECT_EQ(flat.pixel(39, 39), face);
    EXPECT_TRUE(areaOf(flat, glyph).isNull()) << "and greys its glyph";
    // Each look is undone before the next shot, so only one state differs from the raised, enabled
    // button.
    button.SetFlat(false);

    button.SetGroupIndex(1);
    button.SetDown(true);
    ASSERT_EQ(button.State(), bsExclusive);
    const QImage down = shotOf(button);
    // The pressed glyph must cover exactly the up rectangle shifted one pixel each way; any other
    // shift or a clipped glyph fails the equality.
    EXPECT_EQ(areaOf(down, glyph), glyphUp.translated(1, 1)) << "a pressed glyph moves down and right";
    EXPECT_NE(down.pixel(0, 0), up.pixel(0, 0)) << "a pressed button has the sunken frame";
    button.SetDown(false);
    button.SetGroupIndex(0);

    button.setEnabled(false);
    const QImage disabled = shotOf(button);
    EXPECT_TRUE(areaOf(disabled, glyph).isNull()) << "a disabled glyph is greyed";
    EXPECT_FALSE(areaOf(disabled, face).isNull());
}

TEST(ButtonLayout, GlyphAndCaptionShareTheAxis)
{
    TMvButtonLayoutInput in;
    in.client = QSize(100, 30);
    in.glyph = QSize(16, 16);
    in.caption = QStringLiteral("OK");
    in.layout = TMvButtonLayout::blGlyphLeft;
    in.margin = 4;
    in.spacing = 2;
    const TMvButtonLayoutResult out = CalcButtonLayout(in);
    // Margin 4 places the glyph at x = 4, and it is centred vertically: (30 - 16) / 2 = 7.
    EXPECT_EQ(out.glyphPos, QPoint(4, 7));
    EXPECT_EQ(out.textRect.x(), 4 + 16 + 2);

    in.margin = -1;
    in.spacing = -1;
    // Negative margin and spacing ask for an even split: the room left after the 16-pixel glyph
    // and the text width is shared as three equal gaps, hence the division by 3.
    const TMvButtonLayoutResult even = CalcButtonLayout(in);
    EXPECT_EQ(even.margin, even.spacing);
    EXPECT_EQ(even.margin, (100 - 16 - even.textRect.width()) / 3);

    // No caption: no spacing.
    in.caption.clear();
    in.margin = -1;
    in.spacing = 5;
    EXPECT_EQ(CalcButtonLayout(in).spacing, 0);
    // The glyph alone is centred: (100 - 16) / 2 = 42.
    EXPECT_EQ(CalcButtonLayout(in).glyphPos.x(), (100 - 16) / 2);
}

} // namespace
} // namespace morvel

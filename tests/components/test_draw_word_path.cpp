// Small shared routines: words and fields, path names, screen placement,
// shortened texts and disabled-looking images.
#include "components/widgets/drawing/draw_routines.h"
#include "components/base/path_routines.h"
#include "components/base/word_fields.h"
#include "tests/components/scratch_folder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>

namespace morvel {
namespace {

using test::ScratchFolder;

// A set holding only ';', shared by the word tests and the field tests.
const TCharSet kSemicolon = MakeCharSet(";");

TEST(NthWord, SkipsRunsOfDelimiters)
{
    struct Case {
        int n;
        const char* text;
        int start;
        const char* word;
    };
    // Positions are 1-based: in ";a;;b" word 1, "a", starts at 2 and word 2, "b", at 5. A missing
    // word, an empty text, delimiters only and an n of 0 all give start 0 and an empty word.
    const Case cases[] = {
        {1, ";a;;b", 2, "a"}, {2, ";a;;b", 5, "b"}, // the empty field between is no word
        {3, ";a;;b", 0, ""},                        // fewer words than asked
        {1, "", 0, ""},       {1, ";;;", 0, ""},    {1, "abc", 1, "abc"}, {0, "abc", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NthWordStart(c.n, c.text, kSemicolon), c.start) << c.n << " of " << c.text;
        EXPECT_EQ(NthWord(c.n, c.text, kSemicolon), c.word) << c.n << " of " << c.text;
    }
}

// position is 1-based, and after each call it points past the delimiter that ended the field. "a"
// leaves 3, the empty field between the semicolons leaves 4, and "b" leaves 5, one past the end.
// From there, further calls give "" and keep 5.
TEST(NextField, ConsecutiveDelimitersGiveEmptyFields)
{
    int position = 1;
    EXPECT_EQ(NextField("a;;b", position, kSemicolon), "a");
    EXPECT_EQ(position, 3);
    EXPECT_EQ(NextField("a;;b", position, kSemicolon), "");
    EXPECT_EQ(position, 4);
    EXPECT_EQ(NextField("a;;b", position, kSemicolon), "b");
    EXPECT_EQ(position, 5);
    EXPECT_EQ(NextField("a;;b", position, kSemicolon), "");
    EXPECT_EQ(position, 5);
}

// Only one trailing slash is removed, so "a//" keeps one, and a lone "/" is kept as the root.
TEST(StripTrailingBackslash, KeepsTheRoot)
{
    EXPECT_EQ(StripTrailingBackslash("/"), "/");
    EXPECT_EQ(StripTrailingBackslash("/tmp/"), "/tmp");
    EXPECT_EQ(StripTrailingBackslash("/tmp"), "/tmp");
    EXPECT_EQ(StripTrailingBackslash("a//"), "a/");
    EXPECT_EQ(StripTrailingBackslash(""), "");
}

// LongNameOf gives the last component of an existing path and "" for a missing one. For "x/b",
// neither component exists, so both become empty: the scratch path followed by "/" + "" + "/" +
// "".
TEST(PathNames, ComponentsAreLookedUp)
{
    ScratchFolder dir;
    std::filesystem::create_directories(dir / "a/b");
    EXPECT_EQ(LongNameOf(dir / "a/b"), "b");
    EXPECT_EQ(ShortNameOf(dir / "a/b/"), "b");
    EXPECT_EQ(LongNameOf(dir / "none"), "");
    EXPECT_EQ(ToLongPathName(dir / "a/b"), dir / "a/b");
    // A missing component becomes empty.
    EXPECT_EQ(ToShortPathName(dir / "x/b"), dir.path() + "//");
    EXPECT_TRUE(FolderExists(dir / "a"));
    EXPECT_FALSE(FolderExists(dir / "none"));
}

// FitRectToScreen moves the rectangle rather than shrinking it. Since 700+200 passes 800, x
// becomes 600; since 500+200 passes 600, y becomes 400; negative corners go to 0. CenteredPosition
// gives ((800-200)/2, (600-100)/2) = (300, 250) and clamps to 0 when the size exceeds the screen.
TEST(ScreenPlacement, FitsAndCentres)
{
    const QSize screen(800, 600);
    QRect rect(700, 500, 200, 200); // past the right and bottom edge
    FitRectToScreen(rect, screen);
    EXPECT_EQ(rect, QRect(600, 400, 200, 200));
    rect = QRect(-50, -10, 100, 100);
    FitRectToScreen(rect, screen);
    EXPECT_EQ(rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(CenteredPosition(QSize(200, 100), screen), QPoint(300, 250));
    // Larger than the screen: the top-left corner stays visible.
    EXPECT_EQ(CenteredPosition(QSize(1000, 700), screen), QPoint(0, 0));
}

// The width function counts 10 units per character. "short" at 50 fits exactly and is kept, and
// "abc..." is the longest 60-unit form of the ten letters. At width 0 the dots alone remain, so
// "..." is the floor, which is why the font check allows max(60, width of "...").
TEST(EllipsizeText, ShortensUntilItFits)
{
    const TTextWidth width = [](const QString& text) { return static_cast<int>(text.size()) * 10; };
    EXPECT_EQ(EllipsizeText(QStringLiteral("short"), width, 50), "short");
    EXPECT_EQ(EllipsizeText(QStringLiteral("abcdefghij"), width, 60), "abc...");
    EXPECT_EQ(EllipsizeText(QStringLiteral("abcdefghij"), width, 0), "...");
    const QFont font;
    const QFontMetrics metrics(font);
    const QString fitted = EllipsizeText(QStringLiteral("a rather long caption"), metrics, 60);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LE(metrics.horizontalAdvance(fitted), std::max(60, metrics.horizontalAdvance(QStringLiteral("..."))));
}

// In the 3-by-2 image every pixel except (1,0) has the outline colour. Outline pixels become the
// back colour, gray, and the shape pixel becomes black. Pixel (2,1), diagonally below and right of
// the shape pixel, becomes white, while (2,0) beside it stays gray.
TEST(EmbossedBitmap, OutlinePixelsBecomeTheBackColour)
{
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 255)); // the outline colour
    source.setPixel(1, 0, qRgb(10, 20, 30));
    const QImage result = MakeEmbossedBitmap(source, QColor(255, 0, 255), Qt::gray, Qt::white, Qt::black, true);
    EXPECT_EQ(result.pixel(0, 0), QColor(Qt::gray).rgb());
    EXPECT_EQ(result.pixel(1, 0), QColor(Qt::black).rgb());
    // The highlight lands one pixel right of and below a shape pixel.
    EXPECT_EQ(result.pixel(2, 1), QColor(Qt::white).rgb());
    EXPECT_EQ(result.pixel(2, 0), QColor(Qt::gray).rgb());
}

// The parent fills itself with its Window colour. Painting the 10-by-10 control's background into
// an image must therefore show that colour at the image centre.
TEST(PaintParentBackground, PaintsWhatLiesBehind)
{
    QWidget parent;
    parent.resize(100, 100);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    QWidget control(&parent);
    control.setGeometry(40, 40, 10, 10);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintParentBackground(&control, painter);
    painter.end();
    EXPECT_EQ(image.pixel(5, 5), QColor(1, 2, 3).rgb());
}

// The id 1 is neither hand cursor, so it falls back to the arrow.
TEST(ScreenCursor, HandCursors)
{
    EXPECT_EQ(ScreenCursor(crHand).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ScreenCursor(crDragHand).shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(ScreenCursor(1).shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace morvel

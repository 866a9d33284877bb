// Where the pieces of a mixed-direction line land, with fixed metrics:
// 12-point text is 6 pixels a byte, so a Hebrew letter (two bytes of
// UTF-8) is 12 pixels wide.
#include "fixed_metrics_host.h"

#include "htmlview/widget/qt_canvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// Hebrew letters alef, bet, gimel, dalet.
#define ALEF "\xD7\x90"
#define BET "\xD7\x91"
#define GIMEL "\xD7\x92"
#define DALET "\xD7\x93"

// One drawn text run; X is relative to the line's indent, so the line's alignment does not enter
// the expected values.
struct TPiece {
    std::string Text;
    int X;
    bool RightToLeft;
    friend bool operator==(const TPiece&, const TPiece&) = default;
};

// Prints a piece so that a failed comparison shows readable vectors.
std::ostream& operator<<(std::ostream& out, const TPiece& piece)
{
    return out << "{\"" << piece.Text << "\", " << piece.X << (piece.RightToLeft ? ", rtl}" : ", ltr}");
}

struct TPlacementCase {
    const char* Name;
    std::string Text;
    int TextDir;
    // Pieces in the order the host draws them; at 6 pixels a byte "abc " is 24 wide, so in the
    // number case "123" starts at 24 and the 42-pixel Hebrew run starts at 42.
    std::vector<TPiece> Expected;
};

// clang-format off
const TPlacementCase PlacementCases[] = {
    {"Latin stays one piece", "abc def", tdAuto, {{"abc def", 0, false}}},
    {"a Hebrew line is one right-to-left piece", ALEF BET " " GIMEL DALET, tdAuto,
        {{ALEF BET " " GIMEL DALET, 0, true}}},
    {"a number after Hebrew reads left to right, left of it", "abc " ALEF BET GIMEL " 123", tdAuto,
        {{"abc ", 0, false}, {"123", 24, false}, {ALEF BET GIMEL " ", 42, true}}},
    {"English inside a Hebrew paragraph", ALEF BET " abc " GIMEL, tdAuto,
        {{" " GIMEL, 0, true}, {"abc", 18, false}, {ALEF BET " ", 36, true}}},
    {"Hebrew inside an English paragraph", "ab " ALEF BET " cd", tdAuto,
        {{"ab ", 0, false}, {ALEF BET, 18, true}, {" cd", 42, false}}},
    {"punctuation ends a right-to-left paragraph at its left", "abc!", tdRightToLeft,
        {{"!", 0, true}, {"abc", 6, false}}},
    {"DIR=LTR keeps a Hebrew paragraph left to right", ALEF BET "!", tdLeftToRight,
        {{ALEF BET, 0, true}, {"!", 24, false}}},
};
// clang-format on

void PrintTo(const TPlacementCase& c, std::ostream* out)
{
    *out << c.Name;
}

class BidiPlacement : public ::testing::TestWithParam<TPlacementCase> {};

// Lays the line out 400 wide, draws it into an image and collects the pieces the host recorded.
TEST_P(BidiPlacement, DrawsPiecesInVisualOrder)
{
    const TPlacementCase& c = GetParam();
    TTestDocument test;
    test.Document.Charset = UTF8_CHARSET;
    TMyFont font = test.Font();
    font.Charset = UTF8_CHARSET;
    // The document and the font both get UTF8_CHARSET, so each two-byte sequence is read as one
    // Hebrew letter.
    auto section = std::make_unique<TSection>(&test.Document, jLeft, TUrlTarget(), font, 0);
    // tdAuto takes the paragraph's direction from its text, while the other two values force it,
    // as the last two cases show.
    section->TextDir = c.TextDir;
    section->AppendRun(MakeToken(c.Text), false);
    TSection* text = section.get();
    test.Document.AddSection(std::move(section));
    test.LayOut(400);
    QImage image(400, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    // Clears the pieces recorded so far, so that only those of this Draw call are compared.
    test.Host.Drawn.clear();
    test.Document.Draw(canvas, image.rect(), 400, 0);
    const int lineX = text->Lines.front().LineIndent;
    std::vector<TPiece> drawn;
    for (const TDrawnText& piece : test.Host.Drawn)
        drawn.push_back({piece.Text, piece.X - lineX, piece.RightToLeft});
    EXPECT_EQ(drawn, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, BidiPlacement, ::testing::ValuesIn(PlacementCases));

// Only the direction is set, with no alignment, yet the one line is indented towards the right end
// of the 100-pixel width.
TEST(BidiPlacement, RightToLeftParagraphIsAlignedRight)
{
    TTestDocument test;
    auto section = test.Section();
    section->TextDir = tdRightToLeft;
    section->AppendRun(MakeToken("ab"), false);
    TSection* text = section.get();
    test.Document.AddSection(std::move(section));
    test.LayOut(100);
    ASSERT_EQ(text->Lines.size(), 1u);
    EXPECT_EQ(text->Lines.front().LineIndent, 87) << "as ALIGN=RIGHT places it";
}

TEST(BidiPlacement, LinesBreakInStoredOrder)
{
    TTestDocument test;
    test.Document.Charset = UTF8_CHARSET;
    TMyFont font = test.Font();
    font.Charset = UTF8_CHARSET;
    auto section = std::make_unique<TSection>(&test.Document, jLeft, TUrlTarget(), font, 0);
    // Three words of two letters: 24 pixels each, two to a line of 60.
    const std::string text = ALEF BET " " GIMEL DALET " " BET ALEF;
    section->AppendRun(MakeToken(text), false);
    TSection* added = section.get();
    test.Document.AddSection(std::move(section));
    // Two words and the blank between them take 54 pixels, so the third word cannot join them
    // within 60.
    test.LayOut(60);
    ASSERT_EQ(added->Lines.size(), 2u);
    // Start counts bytes: two words of four bytes and two blanks put the third word at 10.
    EXPECT_EQ(added->Lines[0].Start, 0);
    EXPECT_EQ(added->Lines[1].Start, 10) << "the second line starts with the third word";
    QImage image(60, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    test.Host.Drawn.clear();
    test.Document.Draw(canvas, image.rect(), 60, 0);
    // The first line's two words go out as one right-to-left piece, its trailing blank as a second
    // piece, then the second line's word as a third.
    ASSERT_EQ(test.Host.Drawn.size(), 3u);
    EXPECT_EQ(test.Host.Drawn[0].Text, ALEF BET " " GIMEL DALET);
    EXPECT_TRUE(test.Host.Drawn[0].RightToLeft);
    // The trailing blank of the first line stays at its right end.
    EXPECT_EQ(test.Host.Drawn[1].Text, " ");
    EXPECT_EQ(test.Host.Drawn[2].Text, BET ALEF);
}

TEST(BidiPlacement, PointsMapToCharactersWhereTheyAreDrawn)
{
    TTestDocument test;
    test.Document.Charset = UTF8_CHARSET;
    TMyFont font = test.Font();
    font.Charset = UTF8_CHARSET;
    auto section = std::make_unique<TSection>(&test.Document, jLeft, TUrlTarget(), font, 0);
    // "ab" then a Hebrew word: the word's first letter is drawn at its right.
    section->AppendRun(MakeToken("ab " ALEF BET GIMEL), false);
    TSection* text = section.get();
    test.Document.AddSection(std::move(section));
    test.LayOut(400);
    QImage image(400, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    test.Document.Draw(canvas, image.rect(), 400, 0);
    const LineRec& line = text->Lines.front();
    // "ab " takes 18 pixels, the word 36: alef at 42..54, gimel at 18..30.
    int x = 0;
    int y = 0;
    // Offsets are in bytes: 3 is alef after "ab ", 7 is gimel after alef and bet, and 1 is b.
    ASSERT_TRUE(text->CharPosToPoint(text->StartCurs + 3, x, y));
    EXPECT_EQ(x - line.LineDrawX, 54) << "alef starts at the word's right end";
    ASSERT_TRUE(text->CharPosToPoint(text->StartCurs + 7, x, y));
    EXPECT_EQ(x - line.LineDrawX, 30) << "gimel starts at its right";
    ASSERT_TRUE(text->CharPosToPoint(text->StartCurs + 1, x, y));
    // b is drawn at 6..12 and, being Latin, starts at its left edge.
    EXPECT_EQ(x - line.LineDrawX, 6);

    // Out parameters of CharPosAtPoint; only its result and charX are checked.
    bool inText = false;
    TCell* cell = nullptr;
    int lineHeight = 0;
    int lineTop = 0;
    int charX = 0;
    const int top = line.LineDrawY;
    // Just left of the word's right end: before alef.
    EXPECT_EQ(text->CharPosAtPoint(line.LineDrawX + 52, top + 2, inText, cell, lineHeight, lineTop, charX),
              text->StartCurs + 3);
    // charX is where the returned position is drawn, and the boundary before alef lies at alef's
    // right edge.
    EXPECT_EQ(charX - line.LineDrawX, 54);
    // In the left half of gimel: past it, the end of the word.
    EXPECT_EQ(text->CharPosAtPoint(line.LineDrawX + 20, top + 2, inText, cell, lineHeight, lineTop, charX),
              text->StartCurs + 9);
    // Gimel spans 18..30 with its middle at 24; x 20 lies left of the middle, so the position
    // after gimel, the word's end at 9, is returned, drawn at gimel's left edge 18.
    EXPECT_EQ(charX - line.LineDrawX, 18);
    // Latin text keeps its place.
    EXPECT_EQ(text->CharPosAtPoint(line.LineDrawX + 7, top + 2, inText, cell, lineHeight, lineTop, charX),
              text->StartCurs + 1);
}

} // namespace
} // namespace morvel::htmlview::testing

// Hebrew and Arabic drawn offscreen with real fonts by the Qt text host:
// where each letter's ink lies against Qt's own text layout of the line,
// and the width of joined Arabic letters.
#include "htmlview/layout/document.h"
#include "htmlview/layout/section.h"
#include "htmlview/widget/qt_canvas.h"
#include "htmlview/widget/qt_text_host.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace morvel::htmlview {
namespace {

constexpr int PageX = 10;
const char* const FontName = "DejaVu Sans";
const TFontSpec Font{FontName, 12, 0, UTF8_CHARSET};

// The host's font as Qt shapes text in it.
QFont ShapingFont(const TFontSpec& spec = Font)
{
    QFont font = TQtTextHost::MakeFont(spec);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

// Shalom olam; kitab (kaf teh alef beh) and salam (seen lam alef meem).
const std::string Hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
const std::string ArabicKitab = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";
const std::string Arabic = ArabicKitab + " \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";

TokenObj Token(const std::string& text)
{
    TokenObj token;
    for (size_t i = 0; i < text.size(); ++i)
        token.AddChar(text[i], int(i));
    return token;
}

// Dark pixels of each column.
std::vector<int> InkColumns(const QImage& image)
{
    std::vector<int> columns(size_t(image.width()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            columns[size_t(x)] += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return columns;
}

// The first and last inked column; {-1, -1} for none.
std::pair<int, int> InkExtent(const std::vector<int>& columns)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < int(columns.size()); ++x)
        if (columns[size_t(x)] > 0) {
            first = first < 0 ? x : first;
            last = x;
        }
    return {first, last};
}

// Columns of a whose ink matches no column of b within a pixel of it, over
// the columns inked in either: glyphs placed at fractions of a pixel apart
// still match.
double InkMismatch(const std::vector<int>& a, const std::vector<int>& b)
{
    int inked = 0;
    int differing = 0;
    for (size_t x = 1; x + 1 < a.size(); ++x) {
        if (a[x] == 0 && b[x] == 0)
            continue;
        ++inked;
        bool near = false;
        for (size_t nx = x - 1; nx <= x + 1; ++nx)
            near = near || std::abs(a[x] - b[nx]) <= 2;
        differing += near ? 0 : 1;
    }
    return inked == 0 ? 1.0 : double(differing) / inked;
}

// The line drawn by the engine from one paragraph of UTF-8 text.
QImage EngineDrawing(const std::string& text, const char* fontName = FontName)
{
    TQtTextHost host;
    TSectionList document(host);
    document.SetFonts(fontName, "DejaVu Sans Mono", false, clWhite, 0, 0, 0xFF0000, clBlack, 12);
    document.Charset = UTF8_CHARSET;
    TMyFont font;
    font.Name = fontName;
    font.Charset = UTF8_CHARSET;
    font.SetSizeStep(12, 12);
    auto section = std::make_unique<TSection>(&document, jLeft, TUrlTarget(), font, 0);
    section->AppendRun(Token(text), false);
    document.AddSection(std::move(section));
    int maxWidth = 0;
    document.LayOut(380, maxWidth);
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    document.Draw(canvas, image.rect(), 380, PageX);
    return image;
}

// The same text as Qt's own layout draws it, from the same left end.
QImage QtDrawing(const std::string& text, Qt::LayoutDirection direction, const char* fontName = FontName, int x = PageX)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(ShapingFont({fontName, 12, 0, UTF8_CHARSET}));
    painter.setPen(Qt::black);
    painter.setLayoutDirection(direction);
    painter.drawText(QPoint(x, 20), QString::fromUtf8(text));
    return image;
}

// Left and right ends of character index's glyph in Qt's layout of text.
std::pair<int, int> QtCharacterExtent(const std::string& text, int index, Qt::LayoutDirection direction)
{
    QTextLayout layout(QString::fromUtf8(text), ShapingFont());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    line.setPosition(QPointF(0, 0));
    const int a = qRound(line.cursorToX(index));
    const int b = qRound(line.cursorToX(index + 1));
    return {std::min(a, b), std::max(a, b)};
}

struct TLineCase {
    const char* Name;
    std::string Text;
    Qt::LayoutDirection Direction; // the paragraph's: from its first strong letter
    const char* Face = FontName;
};

const TLineCase LineCases[] = {
    {"Hebrew", Hebrew, Qt::RightToLeft},
    {"Arabic", Arabic, Qt::RightToLeft},
    {"English, Hebrew, a number", "Hello " + Hebrew + " 2024", Qt::LeftToRight},
    {"Hebrew, English, a number", Hebrew + " Hello 42", Qt::RightToLeft},
    {"English in brackets in Hebrew", Hebrew + " (Hello) 42", Qt::RightToLeft},
    {"Arabic in a font that lacks it", Arabic + " (" + ArabicKitab + ").", Qt::RightToLeft, "Liberation Serif"},
};

void PrintTo(const TLineCase& c, std::ostream* out)
{
    *out << c.Name;
}

class BidiDrawing : public ::testing::TestWithParam<TLineCase> {};

TEST_P(BidiDrawing, InkLiesWhereQtLaysTheLineOut)
{
    const TLineCase& c = GetParam();
    const std::vector<int> engine = InkColumns(EngineDrawing(c.Text, c.Face));
    const std::vector<int> qt = InkColumns(QtDrawing(c.Text, c.Direction, c.Face));
    const auto [engineLeft, engineRight] = InkExtent(engine);
    const auto [qtLeft, qtRight] = InkExtent(qt);
    EXPECT_NEAR(engineLeft, qtLeft, 1);
    EXPECT_NEAR(engineRight, qtRight, 1);
    EXPECT_LT(InkMismatch(engine, qt), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Lines, BidiDrawing, ::testing::ValuesIn(LineCases));

// The columns [left, right) of the drawing; no ink elsewhere.
std::vector<int> InkBetween(const std::vector<int>& columns, int left, int right)
{
    std::vector<int> part(columns.size(), 0);
    for (int x = std::max(left, 0); x < std::min(right, int(columns.size())); ++x)
        part[size_t(x)] = columns[size_t(x)];
    return part;
}

TEST(BidiDrawing, EachHebrewLetterInksItsPlaceFromTheRight)
{
    const std::vector<int> engine = InkColumns(EngineDrawing(Hebrew));
    // Shin, the first letter, and final mem, the last, in Qt's own
    // right-to-left layout: shin at the right end.
    const std::string letters[] = {Hebrew.substr(0, 2), Hebrew.substr(Hebrew.size() - 2)};
    const int indices[] = {0, 8};
    const auto [shinLeft, shinRight] = QtCharacterExtent(Hebrew, indices[0], Qt::RightToLeft);
    const auto [memLeft, memRight] = QtCharacterExtent(Hebrew, indices[1], Qt::RightToLeft);
    ASSERT_GT(shinLeft, memRight) << "Qt puts the first letter right of the last";
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "shin" : "final mem");
        const auto [left, right] = QtCharacterExtent(Hebrew, indices[i], Qt::RightToLeft);
        // The letter alone, where Qt places it in the word.
        const std::vector<int> alone = InkColumns(QtDrawing(letters[i], Qt::RightToLeft, FontName, PageX + left));
        const std::vector<int> drawn = InkBetween(engine, PageX + left, PageX + right);
        EXPECT_LT(InkMismatch(drawn, alone), 0.2);
    }
}

TEST(BidiDrawing, ArabicLettersJoin)
{
    TQtTextHost host;
    const QFontMetrics metrics(ShapingFont());
    const QString word = QString::fromUtf8(ArabicKitab);
    int isolated = 0;
    for (const QChar letter : word)
        isolated += metrics.horizontalAdvance(QString(letter));
    const int joined = host.TextWidth(Font, ArabicKitab);
    EXPECT_EQ(joined, metrics.horizontalAdvance(word)) << "the shaper's width of the word";
    EXPECT_NE(joined, isolated) << "the letters take their joining forms";
}

TEST(BidiDrawing, LatinWidthsStillAddUp)
{
    TQtTextHost host;
    EXPECT_EQ(host.TextWidth(Font, "Wa\xC3\xA9Ty"), host.TextWidth(Font, "Wa\xC3\xA9") + host.TextWidth(Font, "Ty"));
}

} // namespace
} // namespace morvel::htmlview

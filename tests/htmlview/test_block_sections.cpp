// Spaces, rules and pre-formatted text at default font sizes 10, 12 and 24.
#include "fixed_metrics_host.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// Expected section heights for one default font size. In every row ThickRule is Rule plus 18,
// which is the extra a SIZE of 20 has over the default thickness of 2.
struct TSizeCase {
    int FontSize;
    int Paragraph;
    std::array<int, 8> Headings; // levels 0..7
    int Rule;                    // default thickness
    int ThickRule;               // SIZE=20
};

// clang-format off
const TSizeCase SizeCases[] = {
    {10, 12, {7, 13, 10, 8, 7, 5, 3, 7}, 17, 35},
    {12, 14, {8, 16, 12, 10, 8, 6, 4, 8}, 20, 38},
    {24, 28, {16, 32, 24, 20, 16, 12, 8, 16}, 40, 58},
};
// clang-format on

class BlockSizes : public ::testing::TestWithParam<TSizeCase> {};

// Each block is built against a document of the row's font size, and its heights are checked after
// SetDocument has been called on it.
TEST_P(BlockSizes, FollowTheDefaultFontSize)
{
    const TSizeCase& c = GetParam();
    TTestDocument test(c.FontSize);
    TSectionList* document = &test.Document;
    TParagraphSpace paragraph(document);
    paragraph.SetDocument(document);
    EXPECT_EQ(paragraph.SectionHeight, c.Paragraph);
    for (int level = 0; level < 8; ++level) {
        THeadingSpace heading(document, level);
        heading.SetDocument(document);
        EXPECT_EQ(heading.SectionHeight, c.Headings[size_t(level)]) << "level " << level;
    }
    THorzLine rule(document, TAttributeList());
    rule.SetDocument(document);
    EXPECT_EQ(rule.SectionHeight, c.Rule);
    THorzLine thick(document, MakeAttributes({{SizeSy, "20"}}));
    thick.SetDocument(document);
    // A SIZE of 20 is kept as given.
    EXPECT_EQ(thick.LineSize, 20);
    EXPECT_EQ(thick.SectionHeight, c.ThickRule);
    THorzLine tooThick(document, MakeAttributes({{SizeSy, "30"}}));
    // A SIZE of 30 falls back to a thickness of 2. It is read from the attributes when the rule is
    // built, so this check needs no SetDocument.
    EXPECT_EQ(tooThick.LineSize, 2);
}

// Runs FollowTheDefaultFontSize once for each row of SizeCases.
INSTANTIATE_TEST_SUITE_P(Table, BlockSizes, ::testing::ValuesIn(SizeCases));

// SetFonts recomputes the height of a section already in the document: the paragraph space is 14
// at size 12 and 28 at size 24, the same as those rows of SizeCases.
TEST(BlockSizes, FontRefreshRecomputesHeights)
{
    TTestDocument test(12);
    test.Document.AddSection(std::make_unique<TParagraphSpace>(&test.Document));
    EXPECT_EQ(test.Document[0]->SectionHeight, 14);
    test.Document.SetFonts("Serif", "Mono", false, clWhite, 0, 0, 0, 0, 24);
    EXPECT_EQ(test.Document[0]->SectionHeight, 28);
}

TEST(HorizontalRule, ReadsItsAttributes)
{
    TTestDocument test;
    const THorzLine rule(&test.Document,
                         MakeAttributes({{AlignSy, "Left"}, {WidthSy, "150%"}, {NoShadeSy, ""}, {ColorSy, "red"}}));
    // "Left" gives 1 and "middle" gives 2, so the value is matched without regard to case.
    EXPECT_EQ(rule.HAlign, 1);
    // 150% sets no width, yet HPercent stays true.
    EXPECT_EQ(rule.HWidth, -1) << "a percentage above 100 gives no width";
    EXPECT_TRUE(rule.HPercent);
    EXPECT_TRUE(rule.NoShade);
    EXPECT_TRUE(rule.HasColor);
    // Red lands in the low byte of the colour value, with the PaletteRelative flag set.
    EXPECT_EQ(rule.HColor, 0x0000FFu | PaletteRelative);
    // A bare number is a width in pixels. A colour that does not parse, such as "zz", leaves
    // HasColor false.
    const THorzLine pixels(&test.Document, MakeAttributes({{WidthSy, "80"}, {AlignSy, "middle"}, {ColorSy, "zz"}}));
    EXPECT_EQ(pixels.HWidth, 80);
    EXPECT_FALSE(pixels.HPercent);
    EXPECT_EQ(pixels.HAlign, 2);
    EXPECT_FALSE(pixels.HasColor);
}

// Columns of the row where the rule is drawn that are red.
std::pair<int, int> RedSpan(std::initializer_list<std::pair<TAttrSymbol, std::string>> attributes)
{
    // Lays out one rule in a 200-wide document and draws it at X offset 10. It then returns the
    // first and last red columns of row 10, or -1 for both if no column is red.
    TTestDocument test;
    auto rule = std::make_unique<THorzLine>(&test.Document, MakeAttributes(attributes));
    test.Document.AddSection(std::move(rule));
    test.LayOut(200);
    QImage canvas(220, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    test.Document.Draw(qtCanvas, canvas.rect(), 200, 10);
    painter.end();
    int first = -1;
    int last = -1;
    // Row 10 lies inside the rule, which is 2 thick at Y 9.
    for (int x = 0; x < canvas.width(); ++x)
        if (canvas.pixel(x, 10) == qRgb(255, 0, 0)) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

TEST(HorizontalRule, SpansByWidthAndAlignment)
{
    // The cell is 200 wide at X 10; the rule 20 high, 2 thick at Y 9.
    EXPECT_EQ(RedSpan({{ColorSy, "#FF0000"}, {WidthSy, "150%"}}), std::make_pair(20, 199));
    // The cell spans columns 10..209. A 50% rule is 100 wide, and aligned right it ends at 209.
    // Aligned left, a 50-pixel rule covers 10..59. A centred 100-pixel rule is offset (200-100)/2
    // = 50, giving 60..159. The 150% rule above covers 180 columns, inset 10 on each side of the
    // cell.
    EXPECT_EQ(RedSpan({{ColorSy, "#FF0000"}, {WidthSy, "50%"}, {AlignSy, "right"}}), std::make_pair(110, 209));
    EXPECT_EQ(RedSpan({{ColorSy, "#FF0000"}, {WidthSy, "50"}, {AlignSy, "left"}}), std::make_pair(10, 59));
    EXPECT_EQ(RedSpan({{ColorSy, "#FF0000"}, {WidthSy, "100"}}), std::make_pair(60, 159));
}

// The rule takes no character position. "def" therefore starts at 3, so the selection 1..5 covers
// "bc" and "de", and the rule adds a second CR LF between them.
TEST(HorizontalRule, CopiesAsALineBreak)
{
    TTestDocument test;
    auto first = test.Section();
    first->AppendRun(MakeToken("abc"), false);
    test.Document.AddSection(std::move(first));
    test.Document.AddSection(std::make_unique<THorzLine>(&test.Document, TAttributeList()));
    auto second = test.Section();
    second->AppendRun(MakeToken("def"), false);
    test.Document.AddSection(std::move(second));
    test.LayOut(200);
    test.Document.SelB = 1;
    test.Document.SelE = 5;
    EXPECT_EQ(test.Document.CopySelectedText(), "bc\r\n\r\nde");
}

// Blanks are kept, and 5 + 495 characters stay on one line although the width is 200.
TEST(PreFormatted, KeepsBlanksAndNeverWraps)
{
    TTestDocument test;
    auto pre = std::make_unique<TPreFormated>(&test.Document, TUrlTarget(), test.Font());
    TPreFormated* text = pre.get();
    pre->AppendRun(MakeToken("  a  "), false);
    pre->AppendRun(MakeToken(std::string(495, 'x')), false);
    test.Document.AddSection(std::move(pre));
    int maxWidth = 0;
    test.Document.LayOut(200, maxWidth);
    EXPECT_EQ(text->Buff.substr(0, 5), "  a  ");
    ASSERT_EQ(text->Lines.size(), 1u);
    EXPECT_EQ(text->Lines[0].Ln, 500);
    // 500 characters at 6 pixels each give 3000.
    EXPECT_EQ(maxWidth, 500 * 6);
    int minWidth = 0;
    text->MeasureMinMax(minWidth, maxWidth);
    EXPECT_EQ(maxWidth, 3000);
    EXPECT_EQ(minWidth, 2000);
}

// The second run crosses the length limit but is kept whole, so Len is 15000 + 10000 and the
// buffer ends in 'b'. The run after it is dropped.
TEST(PreFormatted, IsCutAtTheRunThatCrossesTheLimit)
{
    TTestDocument test;
    TPreFormated pre(&test.Document, TUrlTarget(), test.Font());
    pre.AppendRun(MakeToken(std::string(15000, 'a')), false);
    pre.AppendRun(MakeToken(std::string(10000, 'b')), false);
    pre.AppendRun(MakeToken("more"), false);
    EXPECT_EQ(pre.Len(), 25000);
    EXPECT_EQ(pre.Buff.back(), 'b');
}

// An empty pre-formatted section at size 20 takes a full line height, so the two sections lay out
// to two line heights.
TEST(PreFormatted, EmptyLineIsAsTallAsALineOfText)
{
    TTestDocument test;
    auto pre = std::make_unique<TPreFormated>(&test.Document, TUrlTarget(), test.Font(20), 1);
    TPreFormated* text = pre.get();
    test.Document.AddSection(std::move(pre));
    auto line = std::make_unique<TPreFormated>(&test.Document, TUrlTarget(), test.Font(20), 1);
    line->AppendRun(MakeToken("x"), false);
    test.Document.AddSection(std::move(line));
    EXPECT_EQ(test.LayOut(200), 2 * TFixedMetricsHost::LineHeight(20));
    int minWidth = 0;
    int maxWidth = 0;
    text->MeasureMinMax(minWidth, maxWidth);
    EXPECT_EQ(minWidth, 35);
    EXPECT_EQ(maxWidth, 35);
}

// "first" takes positions 0..4, "second" 5..10 and "third" 11..15, with no positions for the line
// breaks. The selection 2..14 therefore copies "rst", "second" and "thi", joined by CR LF.
TEST(PreFormatted, CopiedLinesAreSeparatedByLineBreaks)
{
    TTestDocument test;
    for (const char* line : {"first", "second", "third"}) {
        auto pre = std::make_unique<TPreFormated>(&test.Document, TUrlTarget(), test.Font());
        pre->AppendRun(MakeToken(line), false);
        test.Document.AddSection(std::move(pre));
    }
    test.LayOut(200);
    test.Document.SelB = 2;
    test.Document.SelE = 14;
    EXPECT_EQ(test.Document.CopySelectedText(), "rst\r\nsecond\r\nthi");
}

} // namespace
} // namespace morvel::htmlview::testing

// Text runs and line breaking with fixed metrics: 12-point text is 6
// pixels a character and 15 pixels a line (descent 3).
#include "fixed_metrics_host.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// One laid-out line reduced to what the table checks: its start index in Buff, its length in
// bytes, its full height in pixels and its indent from the left edge.
struct TLine {
    int Start, Length, Height, Indent;
    friend bool operator==(const TLine&, const TLine&) = default;
};

// Lets gtest print a mismatched line as {start,length,height,indent} rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const TLine& line)
{
    return out << "{" << line.Start << "," << line.Length << "," << line.Height << "," << line.Indent << "}";
}

// Copies every LineRec of the section in order. It takes FullHeight() instead of LineHt, so the
// expected heights in the tables are full line heights.
std::vector<TLine> LinesOf(const TSection& section)
{
    std::vector<TLine> lines;
    for (const LineRec& line : section.Lines)
        lines.push_back({line.Start, line.Ln, line.FullHeight(), line.LineIndent});
    return lines;
}

// Width is the width passed to LayOut and MaxWidth is the widest width LayOut reports back. In
// these cases MaxWidth equals Width unless some line is wider than it.
struct TLineCase {
    const char* Name;
    std::string Text;
    bool NoBreak;
    int Justify;
    int Width;
    std::vector<TLine> Expected;
    int MaxWidth;
};

// clang-format off
const TLineCase LineCases[] = {
    {"fits on one line", "aaa bbb", false, jLeft, 100, {{0, 7, 15, 0}}, 100},
    {"blank that fits last joins the line", "aaa bbb ccc", false, jLeft, 50, {{0, 8, 15, 0}, {8, 3, 15, 0}}, 50},
    {"break after the last blank", "aaa bbbbbb", false, jLeft, 40, {{0, 4, 15, 0}, {4, 6, 15, 0}}, 40},
    {"word longer than the line widens it", "abcdefghij klm", false, jLeft, 30,
        {{0, 11, 15, 0}, {11, 3, 15, 0}}, 66},
    {"blanks at a break end the line", "aaa   bbb", false, jLeft, 30, {{0, 6, 15, 0}, {6, 3, 15, 0}}, 30},
    {"centred without trailing blanks", "ab ", false, jCentre, 100, {{0, 3, 15, 44}}, 100},
    {"right aligned", "ab", false, jRight, 100, {{0, 2, 15, 87}}, 100},
    {"no-break blank never ends a line", "aa\5bb", true, jLeft, 20, {{0, 5, 15, 0}}, 30},
    {"two no-break blanks become one", "aa\5\5bb", true, jLeft, 100, {{0, 5, 15, 0}}, 100},
    {"every line takes a character", "abc", false, jLeft, 3, {{0, 3, 15, 0}}, 18},
    {"a negative width still makes progress", "a b", false, jLeft, -20, {{0, 2, 15, 0}, {2, 1, 15, 0}}, 12},
};
// clang-format on

void PrintTo(const TLineCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Fixture for the LineCases table. Each row becomes its own named test.
class LineBreaking : public ::testing::TestWithParam<TLineCase> {};

// Builds a document of one section with the row's justification, appends the whole text as one
// run, lays it out at the row's width, and compares every line.
TEST_P(LineBreaking, MakesTheLines)
{
    const TLineCase& c = GetParam();
    TTestDocument test;
    auto section = test.Section(c.Justify);
    TSection* text = section.get();
    // The raw pointer is taken before the unique_ptr moves into the document, so the section can
    // still be inspected after AddSection.
    text->AppendRun(MakeToken(c.Text), c.NoBreak);
    test.Document.AddSection(std::move(section));
    int maxWidth = 0;
    // LayOut returns the document height and writes the widest line into maxWidth.
    const int height = test.Document.LayOut(c.Width, maxWidth);
    // Traced from the table: "aaa bbbbbb" at width 40 fits 6 characters (36 px), and the last of
    // those is a 'b'. It backs up to the blank at 3, so the first line is {0,4} and "bbbbbb"
    // follows as {4,6}.
    EXPECT_EQ(LinesOf(*text), c.Expected);
    // For "abcdefghij klm" at width 30, the 10-letter word and its blank make 11 characters × 6 =
    // 66 px. That line cannot be split, so 66 is reported instead of 30.
    EXPECT_EQ(maxWidth, c.MaxWidth);
    // Every line in the table is 12-point text, 15 px tall, so two lines must give 30.
    EXPECT_EQ(height, 15 * int(c.Expected.size()));
    // The section keeps the same height the document reports, because it is the document's only
    // section.
    EXPECT_EQ(text->SectionHeight, height);
}

// gtest names allow only letters, digits and underscores, so every other character of the row name
// becomes '_'. For example, "fits on one line" becomes fits_on_one_line.
INSTANTIATE_TEST_SUITE_P(Table, LineBreaking, ::testing::ValuesIn(LineCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.Name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// In a UTF-8 page a line may also end between two ideographs, where Qt's
// line-break finder allows it; 3-byte characters are 18 pixels wide here.
TEST(LineBreaking, Utf8PagesBreakBetweenIdeographs)
{
    // Adds a charset switch and the minimum width from MeasureMinMax. Example: six 3-byte
    // ideographs at width 40 fit two per line (36 px, since a third would make 54), which gives
    // three lines of 6 bytes. Their minimum is one ideograph, 18 px.
    struct TCase {
        const char* Name;
        std::string Text;
        bool Utf8;
        int Width;
        std::vector<TLine> Expected;
        int MaxWidth;
        int MinWidth;
    };
    // clang-format off
    // Lines with ideographs take the fallback font's height (21), Latin
    // lines their own (15).
    const TCase cases[] = {
        {"between any two ideographs", "\u4E2D\u6587\u5B57\u7B26\u6D4B\u8BD5", true, 40,
            {{0, 6, 21, 0}, {6, 6, 21, 0}, {12, 6, 21, 0}}, 40, 18},
        {"never before closing punctuation", "\u4E2D\u6587\u3002\u5B57", true, 40,
            {{0, 3, 21, 0}, {3, 6, 21, 0}, {9, 3, 21, 0}}, 40, 36},
        {"between ideographs and Latin letters", "\u6F22\u5B57abc", true, 30,
            {{0, 3, 21, 0}, {3, 3, 21, 0}, {6, 3, 15, 0}}, 30, 18},
        {"the latest place after a blank", "ab \u4E2D\u6587\u5B57", true, 40,
            {{0, 6, 21, 0}, {6, 6, 21, 0}}, 40, 18},
        {"Latin words still break at blanks only", "abc-def ghi", true, 40,
            {{0, 8, 15, 0}, {8, 3, 15, 0}}, 48, 42},
        {"an 8-bit page breaks at blanks only", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", false, 40,
            {{0, 9, 15, 0}}, 54, 54},
    };
    // clang-format on
    for (const TCase& c : cases) {
        // The cases run in a plain loop, so the trace is what names the failing case.
        SCOPED_TRACE(c.Name);
        TTestDocument test;
        TMyFont font = test.Font();
        // Both the document and the font carry the UTF-8 charset, as a parsed UTF-8 page would.
        if (c.Utf8) {
            // As the parser makes a UTF-8 page: its fonts say so too.
            test.Document.Charset = UTF8_CHARSET;
            font.Charset = UTF8_CHARSET;
        }
        // The section is built directly so that it starts with this font, including its charset.
        auto section = std::make_unique<TSection>(&test.Document, jLeft, TUrlTarget(), font, 0);
        TSection* text = section.get();
        text->AppendRun(MakeToken(c.Text), false);
        test.Document.AddSection(std::move(section));
        int maxWidth = 0;
        test.Document.LayOut(c.Width, maxWidth);
        EXPECT_EQ(LinesOf(*text), c.Expected);
        EXPECT_EQ(maxWidth, c.MaxWidth);
        int minWidth = 0;
        // maxWidth is reused as an output here. For "abc-def ghi" the minimum is 42, the 7
        // characters of "abc-def", because the hyphen offers no break.
        text->MeasureMinMax(minWidth, maxWidth);
        EXPECT_EQ(minWidth, c.MinWidth);
    }
}

// Runs are appended in order to one section. Expected is the section's Buff afterwards.
struct TRunCase {
    const char* Name;
    std::vector<std::pair<std::string, bool>> Runs; // text, no-break
    std::string Expected;
};

// clang-format off
const TRunCase RunCases[] = {
    {"leading blank of an empty section", {{" a", false}}, "a"},
    {"a lone blank is dropped", {{" ", false}}, ""},
    {"blank after a blank", {{"a ", false}, {" b", false}}, "a b"},
    {"blank after text stays", {{"a", false}, {" b", false}}, "a b"},
    {"empty run", {{"", false}}, ""},
    {"leading no-break blank of an empty section", {{"\5a", true}}, "a"},
    {"no-break blank after a blank", {{"a ", false}, {"\5b", true}}, "a b"},
    {"no-break blank between words", {{"a\5b", true}}, "a\xA0" "b"},
    {"second of two no-break blanks", {{"a\5\5b", true}}, "a\xA0" "b"},
    {"no-break blank before a blank", {{"a\5 b", true}}, "a b"},
    {"no-break blank following a blank", {{"a \5b", true}}, "a b"},
    {"no-break run continues a no-break blank", {{"a\5", true}, {"\5b", true}}, "a\xA0" "b"},
};
// clang-format on

void PrintTo(const TRunCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Fixture for the RunCases table.
class AppendingRuns : public ::testing::TestWithParam<TRunCase> {};

// The section is never laid out. Only the bytes AppendRun leaves in Buff are compared. A \5 in a
// no-break run becomes one A0 byte between words, but it vanishes at the start of the section or
// next to a blank.
TEST_P(AppendingRuns, CollapsesBlanks)
{
    TTestDocument test;
    auto section = test.Section();
    for (const auto& [text, noBreak] : GetParam().Runs)
        section->AppendRun(MakeToken(text), noBreak);
    EXPECT_EQ(section->Buff, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AppendingRuns, ::testing::ValuesIn(RunCases));

// clang-format off
const TRunCase Utf8RunCases[] = {
    {"no-break blank after a character ending in A0", {{"\xC3\xA0", false}, {"\5b", true}}, "\xC3\xA0\xA0" "b"},
    {"no-break blank after a word ending in A0", {{"voil\xC3\xA0", true}, {"\5b", true}}, "voil\xC3\xA0\xA0" "b"},
    {"no-break blank after a no-break blank", {{"a\5", true}, {"\5b", true}}, "a\xA0" "b"},
    {"no-break blank after a stray A0", {{"a\xA0", false}, {"\5b", true}}, "a\xA0" "b"},
};
// clang-format on

class AppendingUtf8Runs : public ::testing::TestWithParam<TRunCase> {};

// Under UTF-8, an A0 byte that ends a valid multi-byte character is not a no-break blank, so a
// following \5 still adds its own A0. A stray A0 outside any valid sequence is treated as one, so
// the \5 after it is dropped.
TEST_P(AppendingUtf8Runs, TellMarkersFromCharacterBytes)
{
    TTestDocument test;
    // The charset is set before any run is appended, so AppendRun sees a UTF-8 document.
    test.Document.Charset = UTF8_CHARSET;
    auto section = test.Section();
    for (const auto& [text, noBreak] : GetParam().Runs)
        section->AppendRun(MakeToken(text), noBreak);
    EXPECT_EQ(section->Buff, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AppendingUtf8Runs, ::testing::ValuesIn(Utf8RunCases));

// Without UTF-8, the trailing A0 byte of the first run already counts as a no-break blank. The \5
// starting the next run is therefore dropped, and only the two original bytes come before "b".
TEST(AppendingRuns, AnA0ByteIsANoBreakBlankOutsideUtf8)
{
    // Windows-1252: "\xC3\xA0" is two characters, the second a no-break blank.
    TTestDocument test;
    auto section = test.Section();
    section->AppendRun(MakeToken("\xC3\xA0"), false);
    section->AppendRun(MakeToken("\5b"), true);
    EXPECT_EQ(section->Buff, "\xC3\xA0"
                             "b");
}

// MakeToken's second argument is the source position of the token's first character. The leading
// blank of " ab" at 10 is dropped, so a maps to 11. The blank of " cd" is kept at 40.
TEST(AppendingRuns, RemovedCharactersTakeTheirSourcePositions)
{
    TTestDocument test;
    auto section = test.Section();
    section->AppendRun(MakeToken(" ab", 10), false);
    section->AppendRun(MakeToken(" cd", 40), false);
    test.Document.AddSection(std::move(section));
    // Source positions are checked after layout, at a width wide enough for one line.
    test.LayOut(200);
    // "ab cd": a at 11, b at 12, blank at 40, c at 41.
    const int expected[] = {11, 12, 40, 41, 42};
    for (int pos = 0; pos < 5; ++pos)
        EXPECT_EQ(test.Document.DocToSourcePos(pos), expected[pos]) << pos;
    // One past the last character has no source position.
    EXPECT_EQ(test.Document.DocToSourcePos(5), -1);
    EXPECT_EQ(test.Document.SourceToDocPos(12, false), 1);
    // Source 20 lies between the runs: searching forward gives the next kept character, the blank
    // at 40 (document position 2), while searching from the end gives b.
    EXPECT_EQ(test.Document.SourceToDocPos(20, false), 2) << "between runs: the next run's start";
    EXPECT_EQ(test.Document.SourceToDocPos(20, true), 1) << "from the end: the character before";
    EXPECT_EQ(test.Document.SourceToDocPos(5, false), 0);
    // Before the first character: searching forward gives position 0, and searching backward finds
    // nothing.
    EXPECT_EQ(test.Document.SourceToDocPos(5, true), -1);
    EXPECT_EQ(test.Document.SourceToDocPos(99, false), -1);
    // Past the last character: only the backward search finds d, at document position 4.
    EXPECT_EQ(test.Document.SourceToDocPos(99, true), 4);
}

// A left-aligned image is added first. Per the expectation, it sits in Buff as a \4 byte, and the
// blank that starts the next run is dropped after it.
TEST(AppendingRuns, FloatingImageSwallowsTheBlankAfterIt)
{
    TTestDocument test;
    auto section = test.Section();
    TAttributeList attributes;
    attributes.Add(std::make_unique<TAttribute>(TAttribute{AlignSy, 0, "left"}));
    section->AddImage(attributes, false, 0);
    section->AppendRun(MakeToken(" text"), false);
    EXPECT_EQ(section->Buff, "\4text");
}

// EnsureText gives an empty section a single blank and returns the section's justification. A
// second call leaves Buff unchanged.
TEST(AppendingRuns, EnsureTextGivesAnEmptySectionABlank)
{
    TTestDocument test;
    auto section = test.Section(jRight);
    EXPECT_EQ(section->EnsureText(7), jRight);
    EXPECT_EQ(section->Buff, " ");
    EXPECT_EQ(section->EnsureText(8), jRight);
    EXPECT_EQ(section->Buff, " ");
}

// Buff is "aa bb cc". The 24-point run doubles the fixed metrics, so the one line takes 30 px and
// descent 6 from it rather than 15 and 3. The second font run starts at character 3, and position
// 5 (the blank after "bb") still belongs to it.
TEST(FontRuns, LineTakesTheTallestRun)
{
    TTestDocument test;
    auto section = test.Section();
    TSection* text = section.get();
    text->AppendRun(MakeToken("aa "), false);
    text->ChangeFont(test.Font(24), 0, ssNormal); // 24 points
    text->AppendRun(MakeToken("bb "), false);
    text->ChangeFont(test.Font(), 0, ssNormal);
    text->AppendRun(MakeToken("cc"), false);
    test.Document.AddSection(std::move(section));
    int maxWidth = 0;
    test.Document.LayOut(1000, maxWidth);
    ASSERT_EQ(text->Lines.size(), 1u);
    EXPECT_EQ(text->Lines[0].LineHt, 30);
    EXPECT_EQ(text->Lines[0].Descent, 6);
    ASSERT_EQ(text->SectionFonts.Count(), 3);
    EXPECT_EQ(text->SectionFonts[1]->CharPos, 3);
    // GetFontCountAt(4, Len()) counts the font runs from position 4 to the end: the rest of "bb "
    // and "cc", which is two.
    EXPECT_EQ(text->SectionFonts.GetFontCountAt(4, text->Len()), 2);
    EXPECT_EQ(text->SectionFonts.GetFontAt(5), text->SectionFonts[1]);
    EXPECT_EQ(text->SectionFonts.GetFontAt(6), text->SectionFonts[2]);
}

// With room for 7 Latin characters plus one pixel, the two 18-px ideographs and their blank (42
// px) fit on the first line, and "latin" moves to the next.
TEST(FontRuns, IdeographsTakeTheLineHeightOfTheFontThatDrawsThem)
{
    // "漢字 " then Latin text on lines of their own.
    TTestDocument test;
    test.Document.Charset = UTF8_CHARSET;
    TMyFont font = test.Font();
    font.Charset = UTF8_CHARSET;
    auto section = std::make_unique<TSection>(&test.Document, jLeft, TUrlTarget(), font, 0);
    TSection* text = section.get();
    text->AppendRun(MakeToken("\xE6\xBC\xA2\xE5\xAD\x97 latin"), false);
    test.Document.AddSection(std::move(section));
    int maxWidth = 0;
    // Room for the ideographs and their blank on the first line.
    test.Document.LayOut(7 * TFixedMetricsHost::CharWidth(12) + 1, maxWidth);
    ASSERT_EQ(text->Lines.size(), 2u);
    // The line holding ideographs takes the fallback font's ascent plus descent, not the 15 px of
    // the section's font.
    EXPECT_EQ(text->Lines[0].LineHt, TFixedMetricsHost::FallbackAscent(12) + TFixedMetricsHost::FallbackDescent(12));
    EXPECT_EQ(text->Lines[0].Descent, TFixedMetricsHost::FallbackDescent(12));
    // The Latin line keeps the height of its own font.
    EXPECT_EQ(text->Lines[1].LineHt, TFixedMetricsHost::LineHeight(12));
    EXPECT_EQ(text->Lines[1].Descent, TFixedMetricsHost::Descent(12));
}

// Two font changes with no text between them leave a single run, and the later change wins in size
// and style.
TEST(FontRuns, ChangeAtTheSamePositionReplacesTheRun)
{
    TTestDocument test;
    auto section = test.Section();
    section->ChangeFont(test.Font(24), fsBold, ssNormal);
    section->ChangeFont(test.Font(18), fsItalic, ssNormal);
    ASSERT_EQ(section->SectionFonts.Count(), 1);
    EXPECT_EQ(section->SectionFonts[0]->TheFont().Size, 18);
    EXPECT_EQ(section->SectionFonts[0]->TheFont().Style, fsItalic);
    // BaseFont is not touched by ChangeFont.
    EXPECT_EQ(section->BaseFont.Size, 12) << "the base font keeps the font the section began with";
}

// HRef(true, ...) opens a link run carrying the URL and frame target, and HRef(false, ...) ends
// it. Only that one run joins the document's LinkList.
TEST(FontRuns, LinksJoinTheLinkListAndLeaveIt)
{
    TTestDocument test;
    auto section = test.Section();
    TSection* text = section.get();
    text->AppendRun(MakeToken("go "), false);
    text->HRef(true, test.Font(), TUrlTarget("b.htm", "frame"), fsUnderline, ssNormal);
    text->AppendRun(MakeToken("there"), false);
    text->HRef(false, test.Font(), TUrlTarget(), 0, ssNormal);
    text->AppendRun(MakeToken(" now"), false);
    test.Document.AddSection(std::move(section));
    ASSERT_EQ(test.Document.LinkList.size(), 1u);
    EXPECT_EQ(test.Document.LinkList[0]->UrlTarget.LinkUrl(), "b.htm");
    EXPECT_EQ(test.Document.LinkList[0]->UrlTarget.LinkTarget(), "frame");
    EXPECT_EQ(test.Document.LinkList[0]->TheFont().Style, fsUnderline);
    // Clear frees the sections and their font runs, and the list must be empty afterwards.
    test.Document.Clear();
    EXPECT_TRUE(test.Document.LinkList.empty()) << "freed runs leave the list";
}

// A superscript and a subscript run follow a 12-point "x". Both shrink to 9 points. Drawing
// produces one recorded text draw per run, with its baseline and x.
TEST(FontRuns, SubAndSuperscriptShrinkAndShift)
{
    TTestDocument test;
    auto section = test.Section();
    TSection* text = section.get();
    text->AppendRun(MakeToken("x"), false);
    text->ChangeFont(test.Font(), 0, ssSuperscript);
    text->AppendRun(MakeToken("2"), false);
    text->ChangeFont(test.Font(), 0, ssSubscript);
    text->AppendRun(MakeToken("i"), false);
    test.Document.AddSection(std::move(section));
    EXPECT_EQ(text->SectionFonts[1]->TheFont().SizeStep(), 9);
    EXPECT_EQ(text->SectionFonts[1]->TheFont().Size, 9);
    test.LayOut(200);
    QImage image(200, 50, QImage::Format_RGB32);
    QPainter painter(&image);
    TQtCanvas qtCanvas(painter);
    test.Document.Draw(qtCanvas, QRect(0, 0, 200, 50), 200, 0);
    ASSERT_EQ(test.Host.Drawn.size(), 3u);
    const int baseline = test.Host.Drawn[0].Baseline;
    // The baseline is 15 − 3 = 12, the ascent of the 12-point text.
    EXPECT_EQ(baseline, 12) << "ascent of the 12-point run";
    // 9 points: line height 9 + 2, descent 2.
    EXPECT_EQ(test.Host.Drawn[1].Baseline, baseline - 11 / 3);
    // The subscript drops by half the 9-point descent plus one: 2 / 2 + 1 = 2, so its baseline is
    // 14.
    EXPECT_EQ(test.Host.Drawn[2].Baseline, baseline + 2 / 2 + 1);
    EXPECT_EQ(test.Host.Drawn[1].X, 6);
    // The subscript starts after the 6-px "x" and the 4-px superscript digit.
    EXPECT_EQ(test.Host.Drawn[2].X, 6 + 4);
}

// 2000 copies of "word " make 10 000 characters. At 600 px, 100 characters of 6 px fit a line,
// which gives 100 lines. Fewer than 40 measurements per line are allowed, where measuring one
// character at a time would take about 100.
TEST(LineBreaking, MeasuresByProbesNotCharacters)
{
    TTestDocument test;
    auto section = test.Section();
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "word ";
    section->AppendRun(MakeToken(text), false);
    test.Document.AddSection(std::move(section));
    test.LayOut(600);
    // 100 characters a line, 100 lines: a handful of probes per line.
    EXPECT_LT(test.Host.Measurements, 100 * 40);
}

// Greedy breaking from its definition: as many characters as fit, then back
// to the last blank (blanks at the break stay on the line); a word longer
// than the line stays whole.
std::vector<std::pair<int, int>> ReferenceBreaks(const std::string& text, const std::vector<int>& widths, int width)
{
    // Worked example: for "aaa   bbb" at width 30, five characters fit and the last is a blank, so
    // end is 5. The blank at 5 is swallowed too, giving {0,6}, the same as the table row.
    std::vector<std::pair<int, int>> lines;
    const int length = int(text.size());
    for (int start = 0; start < length;) {
        int count = 0;
        // Adds characters while their summed widths stay within the width, stopping before the
        // first one that would overflow.
        for (int used = 0; start + count < length && used + widths[size_t(start + count)] <= width; ++count)
            used += widths[size_t(start + count)];
        // At least one character per line, so width 1 or a negative width still moves on.
        count = std::max(count, 1);
        int end = length;
        if (start + count < length) {
            const int last = start + count - 1;
            // Searches back from the last fitting character for a blank. A blank at start itself
            // is never taken.
            int breakAt = last;
            while (breakAt > start && text[size_t(breakAt)] != ' ')
                --breakAt;
            // If the last fitting character is a blank, the line ends after it. Otherwise it ends
            // after the blank found, or, with none, after the last fitting character.
            end = text[size_t(last)] == ' ' ? last + 1 : breakAt > start ? breakAt + 1 : last + 1;
            // With no blank to break at, the line runs on to the end of the word, so a long word
            // stays whole.
            if (breakAt == start && text[size_t(last)] != ' ')
                while (end < length && text[size_t(end)] != ' ')
                    ++end;
            // Blanks right after the break stay on the ending line.
            while (end < length && text[size_t(end)] == ' ')
                ++end;
        }
        lines.emplace_back(start, end - start);
        start = end;
    }
    return lines;
}

// Words with word % 97 above 80 are 24-point and 12 px a character. The font switches at 81 and
// back at multiples of 97. Word lengths 1 + word × 7 % 13 range from 1 to 13, and every eleventh
// word is followed by three blanks.
TEST(LineBreaking, LongParagraphOfMixedRunsBreaksLikeTheDefinition)
{
    // Words of 1 to 13 characters, the font doubling in size for a stretch
    // of a few hundred characters now and then, runs of blanks here and there.
    TTestDocument test;
    auto section = test.Section();
    TSection* text = section.get();
    std::string all;
    std::vector<int> widths;
    for (int word = 0; word < 3000; ++word) {
        const bool big = word % 97 > 80;
        if (word % 97 == 81)
            text->ChangeFont(test.Font(24), 0, ssNormal);
        else if (word % 97 == 0)
            text->ChangeFont(test.Font(), 0, ssNormal);
        std::string piece(size_t(1 + word * 7 % 13), char('a' + word % 26));
        piece += word % 11 == 0 ? "   " : " ";
        // Each run's source position is its offset in all, so positions run without gaps.
        text->AppendRun(MakeToken(piece, int(all.size())), false);
        all += piece;
        // Each byte of the piece, its blanks included, gets the width of the font in force.
        widths.insert(widths.end(), piece.size(), big ? 12 : 6);
    }
    // Each piece starts with a letter and keeps its blanks inside one run, so AppendRun collapses
    // nothing and Buff equals the text built.
    ASSERT_EQ(text->Buff, all);
    test.Document.AddSection(std::move(section));
    // The same section is laid out again at each width. Width 1 forces the long-word path on every
    // line.
    for (const int width : {1, 50, 333, 600}) {
        test.LayOut(width);
        std::vector<std::pair<int, int>> lines;
        for (const LineRec& line : text->Lines)
            lines.emplace_back(line.Start, line.Ln);
        EXPECT_EQ(lines, ReferenceBreaks(all, widths, width)) << width;
    }
}

} // namespace
} // namespace morvel::htmlview::testing

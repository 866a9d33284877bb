// Paragraph and heading spaces and the horizontal rule.
#include "htmlview/layout/block_sections.h"

#include "htmlview/layout/document.h"
#include "htmlview/base/html_color.h"
#include "htmlview/layout/mul_div.h"
#include "crypto/ascii_case.h"

#include <array>

namespace morvel::htmlview {

namespace {

// clang-format off
// Heading space in twelfths of the default size by level 0..6 (4 and
// anything else: 8).
constexpr std::array<int, 7> HeadingSpaces{8, 16, 12, 10, 8, 6, 4};
// clang-format on

// A section between characters at StartCurs is inside the selection when
// text is selected on both sides of it.
void CopyLineBreak(const TSectionBase& section)
{
    // Both comparisons are strict, so a section at the selection's first or last position adds
    // nothing. For example, with SelB 10 and SelE 20, StartCurs 10 adds nothing and StartCurs 15
    // adds CRLF.
    TSectionList& document = *section.Document;
    if (document.SelB < section.StartCurs && section.StartCurs < document.SelE)
        document.ClipBuffer += "\r\n";
}

} // namespace

void TParagraphSpace::RecalcHeight()
{
    // Scales with the font. For example, a 12-point default gives 14 and a 9-point default gives
    // 10.
    SectionHeight = MulDiv(14, Document->FontSize, 12);
}

void TParagraphSpace::CopySelectionText()
{
    CopyLineBreak(*this);
}

THeadingSpace::THeadingSpace(TSectionList* document, int headingLevel)
    : TSectionBase(document), HeadingLevel(headingLevel)
{}

void THeadingSpace::RecalcHeight()
{
    // Only levels 1 to 6 index the table, so entry 0 is never read here and any other level takes
    // 8. For example, level 1 at size 12 gives 16.
    const int step = HeadingLevel >= 1 && HeadingLevel <= 6 ? HeadingSpaces[size_t(HeadingLevel)] : 8;
    SectionHeight = MulDiv(step, Document->FontSize, 12);
}

void THeadingSpace::CopySelectionText()
{
    CopyLineBreak(*this);
}

THorzLine::THorzLine(TSectionList* document, const TAttributeList& attributes) : TSectionBase(document)
{
    for (const auto& attribute : attributes) {
        const int number = attribute->AttrNumber;
        switch (attribute->AttrSymbol) {
        case AlignSy: {
            // Compared in lower case. Any value other than left or right keeps the centred
            // default.
            const std::string align = AsciiLower(attribute->AttrText);
            if (align == "left")
                HAlign = 1;
            else if (align == "right")
                HAlign = 3;
            break;
        }
        case WidthSy:
            if (number > 0) {
                // Without '%' the number is pixels, with no upper limit.
                if (attribute->AttrText.find('%') == std::string::npos) {
                    HWidth = number;
                } else {
                    // A percentage over 100 leaves HWidth at -1, so Draw uses the default span
                    // even though HPercent is set.
                    if (number <= 100)
                        HWidth = number;
                    HPercent = true;
                }
            }
            break;
        case SizeSy:
            // Sizes outside 1 to 20 keep the default of 2.
            if (number >= 1 && number <= 20)
                LineSize = number;
            break;
        case ColorSy:
            // A later colour that fails to parse does not undo one parsed earlier.
            HasColor = ParseHtmlColor(attribute->AttrText, HColor) || HasColor;
            break;
        case NoShadeSy:
            NoShade = true;
            break;
        default:
            break;
        }
    }
}

void THorzLine::RecalcHeight()
{
    // Room around the rule grows with the font. For example, size 12 with LineSize 5 gives 23.
    SectionHeight = MulDiv(20, Document->FontSize, 12) + LineSize - 2;
}

void THorzLine::CopySelectionText()
{
    CopyLineBreak(*this);
}

int THorzLine::Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y)
{
    (void)x;
    YValue = y;
    const int yOff = Document->YOff;
    // A rule wholly outside the clip rectangle, in window coordinates (document Y minus YOff), is
    // not drawn. The next Y is still returned so the sections after it stay in place.
    if (y + SectionHeight - yOff < aRect.y() || y - yOff >= aRect.y() + aRect.height())
        return y + SectionHeight;
    const int left = imgr.LeftSideAt(y);
    const int right = imgr.RightSideAt(y);
    // Centres the rule's thickness inside the section height.
    const int top = y - yOff + (SectionHeight - LineSize) / 2;
    // With no width given, the rule spans the margins inset by 10 on each side.
    int start = left + 10;
    int end = right - 10;
    if (HWidth >= 0) {
        // A percentage is taken of the space between the margins. For example, 50% of 600 gives
        // 300, centred at left + 150.
        const int width = HPercent ? MulDiv(right - left, HWidth, 100) : HWidth;
        start = HAlign == 1 ? left : HAlign == 3 ? right - width : left + (right - left - width) / 2;
        end = start + width;
    }

    if (HasColor) {
        canvas.FillRect(QRect(start, top, end - start, LineSize), HColor);
    } else {
        TColor topLeft = clBlack;
        TColor bottomRight = topLeft;
        // Shading only applies on a colour canvas when NOSHADE is absent. Otherwise all four edges
        // are black.
        if (!NoShade && !canvas.Monochrome()) {
            topLeft = clBtnShadow;
            // The bottom-right edge is silver on a white background and the highlight colour on
            // any other.
            bottomRight = ColorToRGB(Document->Background()) == clWhite ? clSilver : clBtnHighlight;
        }
        canvas.Line(start, top + LineSize, start, top, topLeft);
        canvas.Line(start, top, end, top, topLeft);
        canvas.Line(end, top, end, top + LineSize, bottomRight);
        canvas.Line(end, top + LineSize, start, top + LineSize, bottomRight);
    }
    return y + SectionHeight;
}

} // namespace morvel::htmlview

// Pre-formatted text: one unwrapped line per section.
#include "htmlview/layout/block_sections.h"

#include "htmlview/layout/document.h"

#include <algorithm>

namespace morvel::htmlview {

TPreFormated::TPreFormated(TSectionList* document, const TUrlTarget& link, const TMyFont& font, int listLevel,
                           int styleBits)
    : TSection(document, jLeft, link, font, listLevel, styleBits)
{}

void TPreFormated::AppendRun(const TokenObj& token, bool noBreak)
{
    (void)noBreak;
    if (token.Leng() == 0 || Len() > MaxLength)
        return;
    AppendChars(token.S(), token.I());
}

int TPreFormated::LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr)
{
    if (Len() == 0) {
        YValue = y;
        StartCurs = curs;
        Lines.clear();
        // A blank line is as tall as a line of text in its font.
        const TFontMetrics metrics = Document->Host().FontMetrics(BaseFont.Spec());
        SectionHeight = metrics.Height + metrics.ExternalLeading;
        DrawHeight = SectionHeight;
        maxWidth = 0;
        return SectionHeight;
    }
    int sectionWidth = 0;
    const int height = TSection::LayOut(y, curs, sectionWidth, imgr);
    // The page is as wide as the longest line, however long.
    maxWidth = 0;
    for (const LineRec& line : Lines)
        if (line.Ln > 0)
            maxWidth = std::max(maxWidth, line.LineIndent + AdvanceWidth(line.Start, line.Ln));
    return height;
}

void TPreFormated::MeasureMinMax(int& minWidth, int& maxWidth)
{
    if (Len() == 0) {
        minWidth = Indent;
        maxWidth = Indent;
        return;
    }
    for (const auto& image : SectionImages)
        image->DrawLogic(0, SectionFonts.GetFontAt(image->CharPos));
    maxWidth = AdvanceWidth(0, Len()) + Indent;
    minWidth = std::min(2000, maxWidth);
}

} // namespace morvel::htmlview

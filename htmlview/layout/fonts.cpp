/*
 * Keeps the size, colour and cached metrics of font runs in step with the owning document, and
 * finds the run that covers a character position. A link run's colour comes from its hot and
 * visited flags through LinkColor. Changes to the font or its size drop the cached metrics, so the
 * next call to Metrics asks the host again. Runs reach the document through Section->Document, so
 * a run's section must be set before any of these calls.
 */
#include "htmlview/layout/fonts.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/layout/section.h"

namespace morvel::htmlview {

void TMyFont::SetSizeStep(int step, int defaultSize)
{
    sizeStep_ = step;
    // For example, step 14 with a default size of 18 gives MulDiv(18, 14, 12) = 21.
    Size = MulDiv(defaultSize, step, 12);
}

TFontObj::TFontObj(TSection* section, const TMyFont& font, int charPos)
    : Section(section), CharPos(charPos), font_(font)
{}

void TFontObj::SetFont(const TMyFont& font)
{
    font_ = font;
    metrics_.reset();
}

// Only the colour changes here, so the cached metrics are kept.
void TFontObj::SetFontColor(TColor color)
{
    font_.Color = color;
}

void TFontObj::SetFontSizeStep(int step)
{
    font_.SetSizeStep(step, Section->Document->FontSize);
    metrics_.reset();
}

void TFontObj::SetVisited(bool visited)
{
    visited_ = visited;
    LinkColor();
}

void TFontObj::SetHot(bool hot)
{
    hot_ = hot;
    LinkColor();
}

// Hot takes precedence over visited. Each of the three colours gets the PaletteRelative flag.
void TFontObj::LinkColor()
{
    const TSectionList& document = *Section->Document;
    if (hot_)
        font_.Color = document.OverLinkColor | PaletteRelative;
    else if (visited_)
        font_.Color = document.LinkVisitedColor | PaletteRelative;
    else
        font_.Color = document.HotSpotColor | PaletteRelative;
}

void TFontObj::RefreshFont(const TSectionList& document)
{
    const bool isLink = !UrlTarget.LinkUrl().empty();
    ApplyDocumentFont(font_, document, isLink);
    // A visited or hot link keeps the colour that says so.
    if (isLink)
        LinkColor();
    metrics_.reset();
}

const TFontMetrics& TFontObj::Metrics() const
{
    if (!metrics_)
        metrics_ = Section->Document->Host().FontMetrics(font_.Spec());
    return *metrics_;
}

// A binary search for the last index whose CharPos is at most pos. The middle rounds up, so the
// step low = middle always makes progress. With runs at 0, 5 and 9 and pos 7: middle 1 (5 <= 7)
// sets low to 1, then middle 2 (9 > 7) sets high to 1, which gives the run at 5. Any pos below 0
// ends at index 0.
TFontObj* TFontList::GetFontAt(int pos) const
{
    if (Empty())
        return nullptr;
    // Runs are in ascending CharPos: the last one at or before pos.
    int low = 0;
    int high = Count() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (Items(middle)->CharPos <= pos)
            low = middle;
        else
            high = middle - 1;
    }
    return Items(low);
}

// low ends at the first run whose CharPos is greater than pos. With runs at 0, 5 and 9 and len 20:
// pos 6 stops at index 2 and gives 9 - 6 = 3, while pos 12 runs past the end and gives 20 - 12 =
// 8. An empty list gives len - pos.
int TFontList::GetFontCountAt(int pos, int len) const
{
    int low = 0;
    int high = Count();
    // The first run that starts after pos.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (Items(middle)->CharPos <= pos)
            low = middle + 1;
        else
            high = middle;
    }
    return low < Count() ? Items(low)->CharPos - pos : len - pos;
}

TFontObj* TFontList::GetFontObjAt(int pos, int len, int& count) const
{
    count = GetFontCountAt(pos, len);
    return GetFontAt(pos);
}

void ApplyDocumentFont(TMyFont& font, const TSectionList& document, bool isLink)
{
    font.Name = font.Pre ? document.PreFontName : document.FontName;
    // A run of UTF-8 text in an 8-bit page (a character its code page
    // lacks) stays UTF-8: that is what its bytes are.
    if (font.Charset != UTF8_CHARSET)
        font.Charset = document.Charset;
    // The size comes from the stored step, so a change to the document's FontSize rescales every
    // run that is refreshed.
    font.Size = MulDiv(document.FontSize, font.SizeStep(), 12);
    font.Color = (isLink ? document.HotSpotColor : document.FontColor) | PaletteRelative;
}

} // namespace morvel::htmlview

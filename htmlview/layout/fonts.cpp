#include "htmlview/layout/fonts.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/layout/section.h"

namespace morvel::htmlview {

void TMyFont::SetSizeStep(int step, int defaultSize)
{
    FSizeStep = step;
    Size = MulDiv(defaultSize, step, 12);
}

TFontObj::TFontObj(TSection* section, const TMyFont& font, int charPos)
    : Section(section)
    , CharPos(charPos)
    , FFont(font)
{
}

void TFontObj::SetFont(const TMyFont& font)
{
    FFont = font;
    FMetrics.reset();
}

void TFontObj::SetFontColor(TColor color)
{
    FFont.Color = color;
}

void TFontObj::SetFontSizeStep(int step)
{
    FFont.SetSizeStep(step, Section->Document->FontSize);
    FMetrics.reset();
}

void TFontObj::SetVisited(bool visited)
{
    FVisited = visited;
    LinkColor();
}

void TFontObj::SetHot(bool hot)
{
    FHot = hot;
    LinkColor();
}

void TFontObj::LinkColor()
{
    const TSectionList& document = *Section->Document;
    if (FHot)
        FFont.Color = document.OverLinkColor | PaletteRelative;
    else if (FVisited)
        FFont.Color = document.LinkVisitedColor | PaletteRelative;
    else
        FFont.Color = document.HotSpotColor | PaletteRelative;
}

void TFontObj::RefreshFont(const TSectionList& document)
{
    const bool isLink = !UrlTarget.LinkUrl().empty();
    ApplyDocumentFont(FFont, document, isLink);
    // A visited or hot link keeps the colour that says so.
    if (isLink)
        LinkColor();
    FMetrics.reset();
}

const TFontMetrics& TFontObj::Metrics() const
{
    if (!FMetrics)
        FMetrics = Section->Document->Host().FontMetrics(FFont.Spec());
    return *FMetrics;
}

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
    font.Charset = document.Charset;
    font.Size = MulDiv(document.FontSize, font.SizeStep(), 12);
    font.Color = (isLink ? document.HotSpotColor : document.FontColor) | PaletteRelative;
}

} // namespace morvel::htmlview

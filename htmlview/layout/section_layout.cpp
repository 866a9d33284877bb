// Line breaking of a text section and the measuring it rests on.
#include "htmlview/layout/section.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/ideograph_breaks.h"
#include "htmlview/base/utf8_text.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// Lines of pre-formatted text are never wider than this.
constexpr int UnwrappedWidth = 32000;

bool IsImageChar(char c)
{
    return c == ImgPan || c == ImgNoBr;
}

bool IsControlChar(char c)
{
    return c == FmCtl || c == FmCtlNoBr;
}

bool IsObjectChar(char c)
{
    return IsImageChar(c) || IsControlChar(c);
}

// No-break objects (6, 7) and the no-break space never end a line.
bool IsBreakChar(char c)
{
    return c == ' ' || c == FmCtl || c == ImgPan;
}

} // namespace

// Returns the end of the same-font text that starts at pos, cut at limit and before the first
// image or control character. Example: a font run of 10, a limit of pos+6 and an object at pos+3
// give pos+3. A limit below pos gives pos.
int TSection::PieceEnd(int pos, int limit) const
{
    const int runEnd = pos + SectionFonts.GetFontCountAt(pos, Len());
    const int end = std::min(limit, runEnd);
    const auto first = Buff.begin() + pos;
    const auto object = std::find_if(first, Buff.begin() + std::max(end, pos), IsObjectChar);
    return pos + int(object - first);
}

// Break positions (the start of the next line) from first up to end, found only in UTF-8
// documents. The text handed to IdeographBreaks reaches one character past end so that a break at
// end can be judged, and later positions are then dropped.
std::vector<int> TSection::IdeographBreaksIn(int first, int end) const
{
    if (Document == nullptr || Document->Charset != UTF8_CHARSET || first >= Len())
        return {};
    // The character after End decides whether a line may end there.
    const int lookAhead = int(NextUtf8Boundary(Buff, size_t(std::min(end, Len() - 1) + 1)));
    std::vector<int> breaks = IdeographBreaks(Buff, first, std::min(lookAhead, Len()));
    std::erase_if(breaks, [end](int at) { return at > end; });
    return breaks;
}

// Width of n bytes from pos, less the font overhang.
int TSection::PieceWidth(const TFontObj& font, int pos, int n)
{
    if (n <= 0)
        return 0;
    const TFontSpec spec = font.TheFont().Spec();
    // A UTF-8 character cut off counts whole, so that fitting text always
    // ends at a character boundary and lines never split one.
    if (spec.Charset == UTF8_CHARSET)
        n = int(NextUtf8Boundary(Buff, size_t(pos + n))) - pos;
    const std::string_view text(Buff.data() + pos, size_t(n));
    return Document->Host().TextWidth(spec, text) - font.tmOverhang();
}

// For UTF-8 text the host measures the actual run; other charsets use the font's fixed metrics.
TFontMetrics TSection::RunMetrics(const TFontObj& font, int pos, int end) const
{
    const TFontSpec spec = font.TheFont().Spec();
    // Ideographs and other characters the font lacks come from a fallback
    // font, which may need a taller line.
    if (spec.Charset != UTF8_CHARSET)
        return font.Metrics();
    return Document->Host().TextMetrics(spec, std::string_view(Buff.data() + pos, size_t(end - pos)));
}

// Returns the largest count of bytes from pos that fits width, relying on widths that never shrink
// as the count grows. Example: n 10 where 6 fit: probes 1, 2 and 4 fit and 8 fails, then 6 fits
// and 7 fails, giving 6. Zero n or negative width gives 0.
int TSection::PieceFit(const TFontObj& font, int pos, int n, int width)
{
    if (n <= 0 || width < 0)
        return 0;
    // Widths grow with the length: gallop to a length that no longer fits,
    // then halve the interval, one measurement per probe.
    int fits = 0;
    int probe = 1;
    while (probe <= n && PieceWidth(font, pos, probe) <= width) {
        fits = probe;
        // Once doubling would pass n, n + 1 is the probe. It ends the loop and becomes the upper
        // bound, so n itself is tried in the halving.
        probe = probe > n / 2 ? n + 1 : probe * 2;
    }
    int tooLong = std::min(probe, n + 1);
    while (tooLong - fits > 1) {
        const int middle = fits + (tooLong - fits) / 2;
        if (PieceWidth(font, pos, middle) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return fits;
}

// Sums widths over start to start+count, clamped to the buffer. Non-float images add their width
// plus HSpace on both sides, controls add their width, floats and missing objects add nothing, and
// text is measured a font run at a time.
int TSection::AdvanceWidth(int start, int count)
{
    int width = 0;
    const int end = std::min(start + count, Len());
    int pos = std::max(start, 0);
    while (pos < end) {
        const char c = Buff[size_t(pos)];
        if (IsImageChar(c)) {
            if (const TImageObj* image = SectionImages.FindImage(pos); image != nullptr && !image->IsFloat())
                width += image->ImageWidth + 2 * image->HSpace;
            ++pos;
        } else if (IsControlChar(c)) {
            if (const TFormControlObj* control = FormControls.FindControl(pos))
                width += control->Width();
            ++pos;
        } else {
            const int pieceEnd = PieceEnd(pos, end);
            width += PieceWidth(*SectionFonts.GetFontAt(pos), pos, pieceEnd - pos);
            pos = pieceEnd;
        }
    }
    return width;
}

// Returns how many characters from start fit in width. It stops before an object that would
// overflow, or inside text where PieceFit falls short.
int TSection::FitAdvance(int start, int count, int width)
{
    int used = 0;
    const int end = std::min(start + count, Len());
    int pos = std::max(start, 0);
    while (pos < end) {
        const char c = Buff[size_t(pos)];
        if (IsObjectChar(c)) {
            int objectWidth = 0;
            if (IsImageChar(c)) {
                if (const TImageObj* image = SectionImages.FindImage(pos); image != nullptr && !image->IsFloat())
                    objectWidth = image->ImageWidth + 2 * image->HSpace;
            } else if (const TFormControlObj* control = FormControls.FindControl(pos)) {
                objectWidth = control->Width();
            }
            if (used + objectWidth > width)
                break;
            used += objectWidth;
            ++pos;
        } else {
            const int pieceEnd = PieceEnd(pos, end);
            const TFontObj& font = *SectionFonts.GetFontAt(pos);
            const int fit = PieceFit(font, pos, pieceEnd - pos, width - used);
            if (fit < pieceEnd - pos)
                return pos + fit - start;
            used += PieceWidth(font, pos, fit);
            pos = pieceEnd;
        }
    }
    return pos - start;
}

// Returns how far below y the section must start to clear floats on the side ClearAttr names, or 0
// if y is already past them. Example: leftY 300, y 250 and clLeft give 50.
int TSection::ClearHeight(int y, const IndentManager& imgr) const
{
    if (ClearAttr == clNone)
        return 0;
    int leftY = 0;
    int rightY = 0;
    imgr.ClearY(leftY, rightY);
    const int target = ClearAttr == clLeft ? leftY : ClearAttr == clRight ? rightY : std::max(leftY, rightY);
    return std::max(0, target - y);
}

void TSection::PlaceFloat(IndentManager& imgr, int y, TImageObj& image)
{
    // Stored relative to the section top so that Draw, which adds the YValue of its own pass,
    // finds the float.
    image.FloatYOffset = y - YValue;
    imgr.AddImage(y, image);
}

// Rebuilds Lines from y. It returns SectionHeight, sets maxWidth to the widest need found and
// advances curs past the section. Each pass fills a line with as much as fits, picks a break
// point, sets heights and indent, then places floats.
int TSection::LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr)
{
    YValue = y;
    StartCurs = curs;
    SectionHeight = 0;
    Lines.clear();
    // Sections indented by SmallListIndentStep use the narrower level step of SetLevel15.
    if (Indent == SmallListIndentStep)
        imgr.SetLevel15(y, ListLevel);
    else
        imgr.SetLevel(y, ListLevel);

    // An empty section only takes the space needed to clear floats.
    if (Len() == 0) {
        SectionHeight = ClearHeight(y, imgr);
        DrawHeight = SectionHeight;
        maxWidth = 0;
        return SectionHeight;
    }

    maxWidth = imgr.Width;
    const int available = imgr.RightSideAt(y) - imgr.LeftSideAt(y);
    for (const auto& image : SectionImages) {
        image->DrawLogic(available, SectionFonts.GetFontAt(image->CharPos));
        maxWidth = std::max(maxWidth, image->ImageWidth + Indent);
    }
    for (const TFormControlObj* control : FormControls)
        if (control->HasWindowedControl())
            maxWidth = std::max(maxWidth, control->Width() + Indent);

    // Clearing becomes a spacer line with Ln 0. Draw and CopySelectionText skip it, but it still
    // adds to the height.
    if (const int clear = ClearHeight(y, imgr); clear > 0) {
        LineRec line;
        line.LineHt = clear;
        line.DrawHeight = clear;
        line.LineIndent = imgr.LeftSideAt(y) - imgr.LeftEdge;
        Lines.push_back(line);
        SectionHeight += clear;
        y += clear;
    }
    FirstLineX = imgr.LeftSideAt(y) - imgr.LeftEdge;

    std::vector<TImageObj*> floatsAtStart;
    int start = 0;
    while (start < Len()) {
        // Text that does not wrap is measured against UnwrappedWidth, so it breaks only where that
        // is reached.
        const int width = WrapsLines() ? imgr.RightSideAt(y) - imgr.LeftSideAt(y) : UnwrappedWidth;

        // How many characters fit: floats that open the line are placed at
        // once and narrow it; floats after other content go below the line.
        floatsAtStart.clear();
        int startFloatsHeight = 0;
        int used = 0;
        int pos = start;
        bool content = false;
        while (pos < Len()) {
            const char c = Buff[size_t(pos)];
            if (IsImageChar(c)) {
                TImageObj* image = SectionImages.FindImage(pos);
                int objectWidth = 0;
                if (image != nullptr && image->IsFloat()) {
                    if (!content) {
                        objectWidth = image->ImageWidth + image->HSpace;
                        // pos > start keeps at least one object on each line even when it alone
                        // overflows.
                        if (used + objectWidth > width && pos > start)
                            break;
                        PlaceFloat(imgr, y, *image);
                        floatsAtStart.push_back(image);
                        startFloatsHeight = std::max(startFloatsHeight, image->ImageHeight + 2 * image->VSpace);
                        used += objectWidth;
                        ++pos;
                        continue;
                    }
                } else if (image != nullptr) {
                    objectWidth = image->ImageWidth + 2 * image->HSpace;
                }
                if (used + objectWidth > width && pos > start)
                    break;
                used += objectWidth;
                content = true;
                ++pos;
            } else if (IsControlChar(c)) {
                const TFormControlObj* control = FormControls.FindControl(pos);
                const int objectWidth = control != nullptr ? control->Width() : 0;
                if (used + objectWidth > width && pos > start)
                    break;
                used += objectWidth;
                content = true;
                ++pos;
            } else {
                // Look no further than the room left could hold: a long
                // paragraph is otherwise scanned to its end for every line.
                const int pieceEnd = PieceEnd(pos, std::min(Len(), pos + std::max(width - used, 0) + 1));
                const TFontObj& font = *SectionFonts.GetFontAt(pos);
                const int fit = PieceFit(font, pos, pieceEnd - pos, width - used);
                if (fit < pieceEnd - pos) {
                    pos += fit;
                    break;
                }
                used += PieceWidth(font, pos, fit);
                content = true;
                pos = pieceEnd;
            }
        }
        // At least one character per line, so the loop always advances.
        const int count = std::max(pos - start, 1);

        // Where the line breaks.
        int length = Len() - start;
        if (start + count < Len()) {
            const int last = start + count - 1;
            // A line whose last fitted character is a blank takes every following blank as well,
            // so the next line never starts with one.
            if (Buff[size_t(last)] == ' ') {
                int end = last + 1;
                while (end < Len() && Buff[size_t(end)] == ' ')
                    ++end;
                length = end - start;
            } else if (Buff[size_t(last + 1)] == FmCtl || Buff[size_t(last + 1)] == ImgPan) {
                length = count;
            } else {
                int breakAt = last;
                // breakAt is the last character kept on the line, found by scanning back to a
                // blank or breakable object.
                while (breakAt >= start && !IsBreakChar(Buff[size_t(breakAt)]))
                    --breakAt;
                // Ideographs need no blank: the latest place between two
                // that lies after the blank ends the line.
                const int fitted = int(Utf8BoundaryAtOrBefore(Buff, size_t(last) + 1));
                const std::vector<int> ideographBreaks = IdeographBreaksIn(std::max(breakAt + 1, start), fitted);
                if (!ideographBreaks.empty())
                    breakAt = std::max(breakAt, ideographBreaks.back() - 1);
                // A break character found only at start itself does not count, so that case falls
                // through to the overlong-word path.
                if (breakAt > start || !ideographBreaks.empty()) {
                    length = breakAt - start + 1;
                } else {
                    // A word longer than the line stays whole and widens the cell.
                    int end = last + 1;
                    while (end < Len() && !IsBreakChar(Buff[size_t(end)]))
                        ++end;
                    if (const std::vector<int> later = IdeographBreaksIn(last + 1, end); !later.empty())
                        end = later.front();
                    while (end < Len() && Buff[size_t(end)] == ' ')
                        ++end;
                    length = end - start;
                    maxWidth = std::max(maxWidth, imgr.LeftSideAt(y) - imgr.LeftEdge + AdvanceWidth(start, length));
                }
            }
        }
        const int end = start + length;

        LineRec line;
        line.Start = start;
        line.Ln = length;
        // A line of nothing but objects gets no height from fonts. Its height comes from the
        // objects below.
        const bool onlyObjects = std::all_of(Buff.begin() + start, Buff.begin() + end, IsObjectChar);
        if (!onlyObjects) {
            for (int runPos = start; runPos < end;) {
                const TFontObj& font = *SectionFonts.GetFontAt(runPos);
                // max(1, ...) keeps the run loop moving even when the font count at runPos is 0.
                const int runEnd = std::min(end, runPos + std::max(1, SectionFonts.GetFontCountAt(runPos, Len())));
                const TFontMetrics metrics = RunMetrics(font, runPos, runEnd);
                line.LineHt = std::max(line.LineHt, metrics.Height + metrics.ExternalLeading);
                line.Descent = std::max(line.Descent, metrics.Descent);
                runPos = runEnd;
            }
        }
        for (int i = start; i < end; ++i) {
            const char c = Buff[size_t(i)];
            if (IsImageChar(c)) {
                const TImageObj* image = SectionImages.FindImage(i);
                if (image == nullptr || image->IsFloat())
                    continue;
                const int height = image->ImageHeight;
                if (image->ObjAlign == aTop) {
                    line.SpaceAfter = std::max(line.SpaceAfter, height - line.LineHt);
                } else if (image->ObjAlign == aMiddle) {
                    const int below = (height - line.LineHt) / 2;
                    line.SpaceAfter = std::max(line.SpaceAfter, below);
                    line.SpaceBefore = std::max(line.SpaceBefore, height - line.LineHt - below);
                } else {
                    // Bottom alignment puts the image bottom on the baseline. Example: an image 40
                    // tall with LineHt 16 and Descent 4 gives SpaceBefore 28. aMiddle with the
                    // same numbers gives 12 above and 12 below.
                    line.SpaceBefore = std::max(line.SpaceBefore, height + line.Descent - line.LineHt);
                }
            } else if (IsControlChar(c)) {
                TFormControlObj* control = FormControls.FindControl(i);
                if (control == nullptr)
                    continue;
                const int height = control->Height();
                if (control->OnBaseline)
                    line.SpaceBefore = std::max(line.SpaceBefore, height + line.Descent - line.LineHt);
                else
                    line.SpaceBefore = std::max(line.SpaceBefore, height - line.LineHt);
                // The control keeps the top of its line, before y moves past it.
                control->YValue = y;
            }
        }

        const int left = imgr.LeftSideAt(y);
        const int right = imgr.RightSideAt(y);
        // Trailing blanks do not count when centring or right-aligning.
        int textLength = length;
        while (textLength > 0 && Buff[size_t(start + textLength - 1)] == ' ')
            --textLength;
        int indent = left;
        // A right-to-left block starts at the right, as ALIGN=RIGHT puts it.
        const int justify = Justify == jLeft && TextDir == tdRightToLeft ? jRight : Justify;
        if (justify == jCentre || justify == jRight) {
            const int textWidth = AdvanceWidth(start, textLength);
            // Example: left 10, right 210 and text 80 wide centre at 70. Right alignment starts at
            // right - 80 - 1.
            indent = justify == jCentre ? std::max(left, (left + right - textWidth) / 2) : right - textWidth - 1;
        }
        line.LineIndent = indent - imgr.LeftEdge;

        const int fullHeight = line.FullHeight();
        // Floats that open the line may hang below it. DrawHeight covers them so that Draw does
        // not skip the line too early.
        line.DrawHeight = std::max(fullHeight, startFloatsHeight);
        SectionHeight += fullHeight;
        y += fullHeight;
        // Floats met after content are placed at the y below this line and stretch its DrawHeight.
        for (int i = start; i < end; ++i) {
            if (!IsImageChar(Buff[size_t(i)]))
                continue;
            TImageObj* image = SectionImages.FindImage(i);
            if (image == nullptr || !image->IsFloat() ||
                std::find(floatsAtStart.begin(), floatsAtStart.end(), image) != floatsAtStart.end())
                continue;
            PlaceFloat(imgr, y, *image);
            line.DrawHeight = std::max(line.DrawHeight, fullHeight + image->ImageHeight + 2 * image->VSpace);
        }
        Lines.push_back(line);
        start = end;
    }

    curs = StartCurs + Len();
    if (ListLevel > 0) {
        const int levelBottom = imgr.LevelBottom();
        // Inside a list, the section stretches to the level's bottom when that is set and lies
        // above OpenLevelBottom.
        if (levelBottom > 0 && levelBottom < OpenLevelBottom)
            SectionHeight = std::max(SectionHeight, levelBottom - YValue);
    }
    // DrawHeight also reaches to the lowest float in imgr, which can lie below the last line.
    DrawHeight = std::max(SectionHeight, imgr.FloatBottom() - YValue);
    return SectionHeight;
}

} // namespace morvel::htmlview

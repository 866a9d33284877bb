// What a text section answers about itself: hit tests, position mapping,
// search, copying and its minimum and maximum widths.
#include "htmlview/layout/section.h"

#include "htmlview/layout/document.h"
#include "htmlview/images/image_map.h"
#include "htmlview/base/utf8_text.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// Characters of a search text compared after the first.
constexpr int MaxSearchCompare = 255;

// Case folding of Windows-1252 letters.
unsigned char LowerByte(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return c + 0x10;
    if (c == 0x9F)
        return 0xFF;
    return c;
}

unsigned char UpperByte(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return c - 0x10;
    if (c == 0xFF)
        return 0x9F;
    return c;
}

bool IsImageChar(char c)
{
    return c == ImgPan || c == ImgNoBr;
}

bool IsMarkerChar(char c)
{
    return c == FmCtl || c == ImgPan || c == FmCtlNoBr || c == ImgNoBr;
}

} // namespace

// Walks the lines from YValue, adding up full heights. It returns the index of the line holding y
// and sets lineTop, or -1 when y falls outside every line. Spacer lines can be returned.
int TSection::LineAt(int y, int& lineTop) const
{
    int top = YValue;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const int height = Lines[i].FullHeight();
        if (y >= top && y < top + height) {
            lineTop = top;
            return int(i);
        }
        top += height;
    }
    return -1;
}

bool TSection::LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget)
{
    // Images are tested first in document coordinates, and the first image hit decides the result.
    // HotImage is set even when no link is found.
    for (const auto& image : SectionImages) {
        if (x < image->DrawX || x >= image->DrawX + image->ObjWidth || y < image->DrawY ||
            y >= image->DrawY + image->ObjHeight)
            continue;
        Document->HotImage = image.get();
        const int xInImage = x - image->DrawX;
        const int yInImage = y - image->DrawY;
        if (image->MyFormControl != nullptr) {
            formControl = image->MyFormControl;
            formControl->HitX = xInImage;
            formControl->HitY = yInImage;
            return true;
        }
        // A plain image links through the font at its character. With IsMap, the hit point is
        // appended: link a.cgi hit at 12,7 becomes a.cgi?12,7.
        if (!image->UseMap) {
            TFontObj* font = SectionFonts.GetFontAt(image->CharPos);
            if (font == nullptr || font->UrlTarget.LinkUrl().empty())
                return false;
            urlTarget = font->UrlTarget;
            if (image->IsMap)
                urlTarget.Assign(urlTarget.LinkUrl() + "?" + std::to_string(xInImage) + "," + std::to_string(yInImage),
                                 urlTarget.LinkTarget());
            Document->HotLink = font;
            return true;
        }
        // A client-side map answers by name. If no map has that name, the hit gives no link.
        for (const auto& map : Document->MapList)
            if (map->MapName == image->UseMapName)
                return map->MapHit(xInImage, yInImage, urlTarget);
        return false;
    }

    int lineTop = 0;
    const int index = LineAt(y, lineTop);
    if (index < 0)
        return false;
    const LineRec& line = Lines[size_t(index)];
    if (x < line.LineDrawX)
        return false;
    int boundaryX = 0;
    // The character under x is the count of characters that fit left of x, measured in visual
    // order when bidi levels exist.
    const int pos = line.Start + (HasBidiLevels() ? VisualCountAt(line, x - line.LineDrawX, boundaryX)
                                                  : FitAdvance(line.Start, line.Ln, x - line.LineDrawX));
    // Points past the line's text or on an image carry no text link.
    if (pos >= line.Start + line.Ln || IsImageChar(Buff[size_t(pos)]))
        return false;
    TFontObj* font = SectionFonts.GetFontAt(pos);
    if (font == nullptr || font->UrlTarget.LinkUrl().empty())
        return false;
    urlTarget = font->UrlTarget;
    Document->HotLink = font;
    return true;
}

bool TSection::ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image)
{
    for (const auto& candidate : SectionImages)
        if (x >= candidate->DrawX && x < candidate->DrawX + candidate->ObjWidth && y >= candidate->DrawY &&
            y < candidate->DrawY + candidate->ObjHeight) {
            xInImage = x - candidate->DrawX;
            yInImage = y - candidate->DrawY;
            image = candidate.get();
            return true;
        }
    return false;
}

int TSection::CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX)
{
    (void)cell;
    const int index = LineAt(y, lineTop);
    if (index < 0)
        return -1;
    const LineRec& line = Lines[size_t(index)];
    lineHeight = line.LineHt;
    // Left of the line gives its first position, flagged as not in text.
    if (x < line.LineDrawX) {
        inText = false;
        charX = line.LineDrawX;
        return StartCurs + line.Start;
    }
    const int offset = x - line.LineDrawX;
    if (HasBidiLevels()) {
        int boundaryX = 0;
        const int count = VisualCountAt(line, offset, boundaryX);
        inText = count < line.Ln;
        charX = line.LineDrawX + boundaryX;
        return StartCurs + line.Start + count;
    }
    int count = FitAdvance(line.Start, line.Ln, offset);
    if (count < line.Ln) {
        // The next character counts when more than half of it lies left of x.
        const int before = AdvanceWidth(line.Start, count);
        const int after = AdvanceWidth(line.Start, count + 1);
        // Example: before 100, after 110 and offset 106 give 12 > 10, so the position moves past
        // that character.
        if (2 * (offset - before) > after - before)
            ++count;
        // A selection takes or leaves a UTF-8 character whole.
        if (Document->Charset == UTF8_CHARSET)
            count = int(NextUtf8Boundary(Buff, size_t(line.Start + count))) - line.Start;
    }
    inText = count < line.Ln;
    charX = line.LineDrawX + AdvanceWidth(line.Start, count);
    return StartCurs + line.Start + count;
}

// Returns the document position of the first match at or after pos, or -1. A case-sensitive search
// is a plain find.
int TSection::SearchText(int pos, const std::string& text, bool matchCase)
{
    if (text.empty() || Len() == 0)
        return -1;
    const int from = std::max(pos - StartCurs, 0);
    if (from >= Len())
        return -1;
    if (matchCase) {
        const size_t found = Buff.find(text, size_t(from));
        return found == std::string::npos ? -1 : StartCurs + int(found);
    }
    const auto first = static_cast<unsigned char>(text[0]);
    // The first character is matched in both cases, and the rest are compared after LowerByte.
    const char lower = char(LowerByte(first));
    const char upper = char(UpperByte(first));
    // A longer search text is compared only on its first MaxSearchCompare + 1 characters.
    const int compare = std::min(int(text.size()) - 1, MaxSearchCompare);
    for (int i = from; i < Len(); ++i) {
        if (Buff[size_t(i)] != lower && Buff[size_t(i)] != upper)
            continue;
        // Every later candidate has even less text after it, so the search ends here.
        if (i + compare >= Len())
            return -1; // too little text left for any match
        bool same = true;
        for (int k = 1; k <= compare && same; ++k)
            same = LowerByte(static_cast<unsigned char>(Buff[size_t(i + k)])) ==
                   LowerByte(static_cast<unsigned char>(text[size_t(k)]));
        if (same)
            return StartCurs + i;
    }
    return -1;
}

int TSection::DocToSourcePos(int pos)
{
    const int index = pos - StartCurs;
    if (index < 0 || index >= Len() || SIndexList.empty())
        return -1;
    // SIndexList holds runs ordered by CharIndex. upper_bound finds the first run starting after
    // index, and the one before it holds index. Example: runs (0, 100) and (5, 230) map index 7 to
    // 232.
    const auto run = std::upper_bound(SIndexList.begin(), SIndexList.end(), index,
                                      [](int value, const IndexObj& item) { return value < item.CharIndex; });
    const IndexObj& found = *(run - 1);
    return found.SourceIndex + (index - found.CharIndex);
}

// A source position inside a run maps straight across. In a gap between runs, fromEnd gives the
// run's last character and otherwise the first one after it. Before all runs it gives the section
// start (or -1 with fromEnd), and after all runs it gives the last character (or -1 without
// fromEnd).
int TSection::SourceToDocPos(int sourcePos, bool fromEnd)
{
    if (SIndexList.empty())
        return -1;
    if (sourcePos < SIndexList.front().SourceIndex)
        return fromEnd ? -1 : StartCurs;
    for (size_t k = 0; k < SIndexList.size(); ++k) {
        const IndexObj& run = SIndexList[k];
        const int runEnd = k + 1 < SIndexList.size() ? SIndexList[k + 1].CharIndex : Len();
        const int runLength = runEnd - run.CharIndex;
        if (sourcePos >= run.SourceIndex && sourcePos < run.SourceIndex + runLength)
            return StartCurs + run.CharIndex + (sourcePos - run.SourceIndex);
        if (k + 1 < SIndexList.size() && sourcePos >= run.SourceIndex + runLength &&
            sourcePos < SIndexList[k + 1].SourceIndex)
            return fromEnd ? StartCurs + runEnd - 1 : StartCurs + runEnd;
    }
    return fromEnd ? StartCurs + Len() - 1 : -1;
}

bool TSection::CharPosToPoint(int pos, int& x, int& y)
{
    const int index = pos - StartCurs;
    if (index < 0 || index >= Len())
        return false;
    int top = YValue;
    for (const LineRec& line : Lines) {
        if (line.Ln > 0 && index >= line.Start && index < line.Start + line.Ln) {
            // y is the top of the line in document coordinates, not the baseline.
            y = top;
            x = line.LineDrawX +
                (HasBidiLevels() ? VisualCharX(line, index) : AdvanceWidth(line.Start, index - line.Start));
            return true;
        }
        top += line.FullHeight();
    }
    return false;
}

bool TSection::CharAtPos(int pos, char& ch, TSectionBase*& section)
{
    const int index = pos - StartCurs;
    if (index < 0 || index >= Len())
        return false;
    ch = Buff[size_t(index)];
    section = this;
    return true;
}

// Appends the selected text of each line to Document->ClipBuffer, skipping image and control
// characters.
void TSection::CopySelectionText()
{
    const int selStart = Document->SelB - StartCurs;
    const int selEnd = Document->SelE - StartCurs;
    if (selEnd <= 0 || selStart >= Len())
        return;
    std::string& clip = Document->ClipBuffer;
    for (const LineRec& line : Lines) {
        const int lineEnd = line.Start + line.Ln;
        const int from = std::max(selStart, line.Start);
        const int to = std::min(selEnd, lineEnd);
        if (line.Ln == 0 || from >= to)
            continue;
        if (from == line.Start)
            clip.append(size_t(3 * std::max(line.LineIndent, 0) / ListIndentStep), ' ');
        // Images and form controls are no text.
        for (int i = from; i < to; ++i)
            if (!IsMarkerChar(Buff[size_t(i)]))
                clip.push_back(Buff[size_t(i)]);
        // CRLF follows each line that is copied through its end.
        if (to == lineEnd)
            clip += "\r\n";
    }
}

// minWidth is the widest unbreakable word or non-float image; maxWidth is all content on one line.
// Both add the width of every float and Indent. Images with PercentWidth are left out, after
// DrawLogic has sized all images for zero available width.
void TSection::MeasureMinMax(int& minWidth, int& maxWidth)
{
    for (const auto& image : SectionImages)
        image->DrawLogic(0, SectionFonts.GetFontAt(image->CharPos));
    const auto counts = [this](int pos) {
        const TImageObj* image = SectionImages.FindImage(pos);
        return image == nullptr || !image->PercentWidth;
    };
    int floats = 0;
    int widest = 0;
    int total = 0;
    int wordStart = 0;
    const auto endWord = [&](int end) {
        if (end <= wordStart)
            return;
        // Ideographs are words of their own where a line may end between them.
        int pieceStart = wordStart;
        for (const int at : IdeographBreaksIn(wordStart, end)) {
            widest = std::max(widest, AdvanceWidth(pieceStart, at - pieceStart));
            pieceStart = at;
        }
        widest = std::max(widest, AdvanceWidth(pieceStart, end - pieceStart));
    };
    // Words end at blanks and images. endWord splits a word further at ideograph breaks.
    for (int i = 0; i < Len(); ++i) {
        const char c = Buff[size_t(i)];
        if (c != ' ' && !IsImageChar(c))
            continue;
        endWord(i);
        wordStart = i + 1;
        if (!IsImageChar(c) || !counts(i))
            continue;
        const TImageObj* image = SectionImages.FindImage(i);
        if (image == nullptr)
            continue;
        if (image->IsFloat())
            floats += image->ImageWidth + image->HSpace;
        else
            widest = std::max(widest, image->ImageWidth + 2 * image->HSpace);
    }
    endWord(Len());
    for (int i = 0; i < Len();) {
        // Text between images is measured in one call. i then moves past the image character
        // itself.
        const int next = int(std::find_if(Buff.begin() + i, Buff.end(), IsImageChar) - Buff.begin());
        total += AdvanceWidth(i, next - i);
        if (next < Len() && counts(next))
            if (const TImageObj* image = SectionImages.FindImage(next); image != nullptr && !image->IsFloat())
                total += image->ImageWidth + 2 * image->HSpace;
        i = next + 1;
    }
    minWidth = widest + floats + Indent;
    maxWidth = total + floats + Indent;
}

} // namespace morvel::htmlview

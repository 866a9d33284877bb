/*
 * Holds a list of sections with its own indent manager and lays them out top to bottom, recording
 * each section's top. Drawing uses those recorded positions and sections added later are skipped
 * until the next layout. Layout and width measuring hold a nesting guard on the document while
 * they run. A section whose layout raises EProcessError is deleted and its message queued on the
 * document. Point queries walk only laid-out sections, while text and position queries walk every
 * section and take the first hit.
 */
#include "htmlview/layout/cell.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/image_obj.h"
#include "htmlview/layout/section.h"

#include <algorithm>

namespace morvel::htmlview {

int IndentManager::AddImage(int y, TFloatingObj& image)
{
    // The width counts HSpace once and the height counts VSpace above and below.
    const int width = image.ImageWidth + image.HSpace;
    const int height = image.ImageHeight + 2 * image.VSpace;
    if (image.ObjAlign == aLeft) {
        // Indent is measured from LeftEdge. A left float starts at the current left margin.
        image.Indent = LeftSideAt(y) - LeftEdge;
        AddFloat(y, width, LeftSide, height);
    } else if (image.ObjAlign == aRight) {
        // For example, with RightSideAt 500, a 100-wide image, HSpace 10 and LeftEdge 0, Indent is
        // 500 - 110 + 10 = 400.
        image.Indent = RightSideAt(y) - width - LeftEdge + image.HSpace;
        AddFloat(y, width, RightSide, height);
    }
    // Other alignments register no float and return the Indent the image already had.
    return image.Indent;
}

TCell::TCell(TSectionList* document) : Document(document)
{}

void TCell::AddSection(std::unique_ptr<TSectionBase> section)
{
    if (!section)
        return;
    // A text section is finished before the list takes ownership of it.
    if (auto* text = dynamic_cast<TSection*>(section.get()))
        text->Finish();
    section->SetDocument(Document);
    TFreeList<TSectionBase>::Add(std::move(section));
}

int TCell::DoLayout(int y, int firstIndex, int heightAbove, int& curs, int& maxWidth, int width)
{
    // Made before the try, so a nesting error leaves DoLayout itself and drops this whole cell
    // rather than one section.
    TCellNesting nesting(Document);
    IMgr.ClearIndents();
    IMgr.ResetEdges(0, width);
    YValue = y;
    StartCurs = curs;
    // An out-of-range start is clamped. Tops before it are kept from the last layout and later
    // ones are discarded, so heightAbove must be the height those earlier sections took.
    firstIndex = std::clamp(firstIndex, 0, Count());
    sectionTops_.resize(size_t(firstIndex), 0);
    int height = heightAbove;
    maxWidth = 0;
    int index = firstIndex;
    while (index < Count()) {
        TSectionBase* section = Items(index);
        const int savedCurs = curs;
        int sectionWidth = 0;
        try {
            const int sectionHeight = section->LayOut(y + height, curs, sectionWidth, IMgr);
            sectionTops_.push_back(height);
            height += sectionHeight;
            maxWidth = std::max(maxWidth, sectionWidth);
            ++index;
        } catch (const EProcessError& error) {
            // The section goes; the host hears of it once layout is over.
            curs = savedCurs;
            Document->AddLayoutError(error.what());
            // The cursor is restored so the failed section's characters are not counted. The index
            // stays put because deleting moves the next section into it.
            Delete(index);
        }
    }
    // The cell's character count is whatever the laid-out sections advanced the cursor by.
    Len = curs - StartCurs;
    // FloatBottom is in document Y, so y is subtracted. A float that ends below the last section
    // makes the cell taller.
    return std::max(height, IMgr.FloatBottom() - y);
}

int TCell::Draw(TCanvas& canvas, const QRect& aRect, int clipWidth, int x, int y)
{
    // The width is the one laid out for. Only the edges move to the drawing position.
    const int width = IMgr.Width;
    IMgr.LeftEdge = x;
    IMgr.RightEdge = x + width;
    IMgr.ClipWidth = clipWidth;
    int bottom = y;
    // Sections added after the last layout have no recorded top and are not drawn.
    const int laidOut = std::min(LaidOutCount(), Count());
    for (int i = 0; i < laidOut; ++i)
        bottom = Items(i)->Draw(canvas, aRect, IMgr, x, y + sectionTops_[size_t(i)]);
    return bottom;
}

bool TCell::LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget)
{
    const int laidOut = std::min(LaidOutCount(), Count());
    for (int i = 0; i < laidOut; ++i) {
        TSectionBase* section = Items(i);
        // The section's own YValue and DrawHeight come from the last layout and are compared in
        // document coordinates.
        if (y >= section->YValue && y < section->YValue + section->DrawHeight &&
            section->LinkAtPoint(x, y, formControl, urlTarget))
            return true;
    }
    return false;
}

bool TCell::ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image)
{
    const int laidOut = std::min(LaidOutCount(), Count());
    for (int i = 0; i < laidOut; ++i) {
        TSectionBase* section = Items(i);
        if (y >= section->YValue && y < section->YValue + section->DrawHeight &&
            section->ImageAtPoint(x, y, xInImage, yInImage, image))
            return true;
    }
    return false;
}

int TCell::CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX)
{
    const int laidOut = std::min(LaidOutCount(), Count());
    for (int i = 0; i < laidOut; ++i) {
        TSectionBase* section = Items(i);
        // The first section whose height covers y decides the answer, even when it finds no
        // character (-1).
        if (y >= section->YValue && y < section->YValue + section->SectionHeight) {
            const int pos = section->CharPosAtPoint(x, y, inText, cell, lineHeight, lineTop, charX);
            // A plain section leaves cell null, so this cell is reported. A nested cell that set
            // itself is kept.
            if (pos >= 0 && cell == nullptr)
                cell = this;
            return pos;
        }
    }
    return -1;
}

int TCell::SearchText(int pos, const std::string& text, bool matchCase)
{
    for (const auto& section : *this)
        if (const int found = section->SearchText(pos, text, matchCase); found >= 0)
            return found;
    return -1;
}

int TCell::DocToSourcePos(int pos)
{
    for (const auto& section : *this)
        if (const int found = section->DocToSourcePos(pos); found >= 0)
            return found;
    return -1;
}

int TCell::SourceToDocPos(int sourcePos, bool fromEnd)
{
    // Searching from the last section backwards returns the last match rather than the first.
    if (fromEnd) {
        for (int i = Count() - 1; i >= 0; --i)
            if (const int found = Items(i)->SourceToDocPos(sourcePos, true); found >= 0)
                return found;
        return -1;
    }
    for (const auto& section : *this)
        if (const int found = section->SourceToDocPos(sourcePos, false); found >= 0)
            return found;
    return -1;
}

bool TCell::CharPosToPoint(int pos, int& x, int& y)
{
    for (const auto& section : *this)
        if (section->CharPosToPoint(pos, x, y))
            return true;
    return false;
}

bool TCell::CharAtPos(int pos, char& ch, TSectionBase*& section)
{
    // The end bound is inclusive, so the position just past the last character is still asked
    // about.
    if (pos < StartCurs || pos > StartCurs + Len)
        return false;
    for (const auto& item : *this)
        if (item->CharAtPos(pos, ch, section))
            return true;
    return false;
}

void TCell::CopySelectionText()
{
    for (const auto& section : *this)
        section->CopySelectionText();
}

void TCell::RefreshFonts()
{
    for (const auto& section : *this)
        section->RefreshFonts();
}

void TCell::MeasureMinMax(int& minWidth, int& maxWidth)
{
    // Measuring nests like layout, so tables nested too deeply also fail here.
    TCellNesting nesting(Document);
    minWidth = 0;
    maxWidth = 0;
    for (const auto& section : *this) {
        int sectionMin = 0;
        int sectionMax = 0;
        section->MeasureMinMax(sectionMin, sectionMax);
        minWidth = std::max(minWidth, sectionMin);
        maxWidth = std::max(maxWidth, sectionMax);
    }
}

} // namespace morvel::htmlview

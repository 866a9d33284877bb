// What a table answers about itself: hit tests go to the cell under the
// point; searches, positions and copying visit the caption and the cells in
// document order.
#include "htmlview/layout/table.h"

namespace morvel::htmlview {

// A top caption is visited first, then the cells in document order, and a bottom caption last. The
// visit stops at the first visitor that returns true and reports whether one did.
template <class Visit>
bool ThtmlTable::VisitCells(Visit visit) const
{
    if (CaptionOnTop && visit(*captionCell_->Cell()))
        return true;
    for (const TPlacedCell& placed : cells_)
        if (visit(*placed.Obj->Cell()))
            return true;
    return !CaptionOnTop && visit(*captionCell_->Cell());
}

// Returns the first cell whose rectangle holds the point. The rectangles rest on drawX_ as the
// last Draw stored it.
TCellObj* ThtmlTable::CellAtPoint(int x, int y) const
{
    for (const TPlacedCell& placed : cells_)
        if (CellRect(placed).contains(x, y))
            return placed.Obj;
    return nullptr;
}

// The caption box is TotalWidth wide from drawX_ + Indent, above the grid or directly below it. A
// caption with no height is never hit.
TCell* ThtmlTable::CaptionAtPoint(int x, int y) const
{
    const int boxX = drawX_ + Indent;
    if (x < boxX || x >= boxX + TotalWidth || CaptionHeight <= 0)
        return nullptr;
    const int top = CaptionOnTop ? ContentTop() : GridTop() + gridHeight_;
    return y >= top && y < top + CaptionHeight ? captionCell_->Cell() : nullptr;
}

bool ThtmlTable::LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget)
{
    // A cell under the point is tried before the caption.
    if (TCellObj* cell = CellAtPoint(x, y))
        return cell->Cell()->LinkAtPoint(x, y, formControl, urlTarget);
    if (TCell* caption = CaptionAtPoint(x, y))
        return caption->LinkAtPoint(x, y, formControl, urlTarget);
    return false;
}

bool ThtmlTable::ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image)
{
    if (TCellObj* cell = CellAtPoint(x, y))
        return cell->Cell()->ImageAtPoint(x, y, xInImage, yInImage, image);
    if (TCell* caption = CaptionAtPoint(x, y))
        return caption->ImageAtPoint(x, y, xInImage, yInImage, image);
    return false;
}

int ThtmlTable::CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX)
{
    if (TCellObj* found = CellAtPoint(x, y))
        return found->Cell()->CharPosAtPoint(x, y, inText, cell, lineHeight, lineTop, charX);
    if (TCell* caption = CaptionAtPoint(x, y))
        return caption->CharPosAtPoint(x, y, inText, cell, lineHeight, lineTop, charX);
    return -1;
}

int ThtmlTable::SearchText(int pos, const std::string& text, bool matchCase)
{
    int found = -1;
    // found keeps the last visitor's result, so it is -1 when no cell matched.
    VisitCells([&](TCell& cell) { return (found = cell.SearchText(pos, text, matchCase)) >= 0; });
    return found;
}

int ThtmlTable::DocToSourcePos(int pos)
{
    int found = -1;
    VisitCells([&](TCell& cell) { return (found = cell.DocToSourcePos(pos)) >= 0; });
    return found;
}

// This does not use CaptionOnTop. A forward lookup tries the caption first and then the cells; a
// lookup from the end tries the cells in reverse and the caption last.
int ThtmlTable::SourceToDocPos(int sourcePos, bool fromEnd)
{
    TCell& caption = *captionCell_->Cell();
    if (!fromEnd) {
        if (const int found = caption.SourceToDocPos(sourcePos, false); found >= 0)
            return found;
        for (const TPlacedCell& placed : cells_)
            if (const int found = placed.Obj->Cell()->SourceToDocPos(sourcePos, false); found >= 0)
                return found;
        return -1;
    }
    for (auto placed = cells_.rbegin(); placed != cells_.rend(); ++placed)
        if (const int found = placed->Obj->Cell()->SourceToDocPos(sourcePos, true); found >= 0)
            return found;
    return caption.SourceToDocPos(sourcePos, true);
}

// The caption is visited too: a search that finds text in it must be able
// to show where that text is.
bool ThtmlTable::CharPosToPoint(int pos, int& x, int& y)
{
    return VisitCells([&](TCell& cell) { return cell.CharPosToPoint(pos, x, y); });
}

bool ThtmlTable::CharAtPos(int pos, char& ch, TSectionBase*& section)
{
    return VisitCells([&](TCell& cell) { return cell.CharAtPos(pos, ch, section); });
}

void ThtmlTable::CopySelectionText()
{
    // The visitor always returns false, so every cell and the caption are copied.
    VisitCells([](TCell& cell) {
        cell.CopySelectionText();
        return false;
    });
}

} // namespace morvel::htmlview

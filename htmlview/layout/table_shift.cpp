#include "htmlview/layout/table_shift.h"

#include "htmlview/layout/cell.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/table.h"

namespace morvel::htmlview {

namespace {

void ShiftIndents(TFreeList<IndentRec>& records, int dy)
{
    for (const auto& record : records) {
        record->TopY += dy;
        // An open list level reaches to the end of the cell wherever it is.
        if (record->BottomY != OpenLevelBottom)
            record->BottomY += dy;
    }
}

} // namespace

void ShiftCellY(TCell& cell, int dy)
{
    if (dy == 0)
        return;
    cell.YValue += dy;
    ShiftIndents(cell.IMgr.LeftIndents, dy);
    ShiftIndents(cell.IMgr.RightIndents, dy);
    for (const auto& section : cell)
        ShiftSectionY(*section, dy);
}

void ShiftSectionY(TSectionBase& section, int dy)
{
    if (dy == 0)
        return;
    if (auto* table = dynamic_cast<ThtmlTable*>(&section)) {
        table->ShiftY(dy);
        return;
    }
    section.YValue += dy;
    // Lines, images and floats are kept relative to the section; only the
    // form controls remember the document Y of their line.
    if (auto* text = dynamic_cast<TSection*>(&section))
        for (TFormControlObj* control : text->FormControls)
            control->YValue += dy;
}

} // namespace morvel::htmlview

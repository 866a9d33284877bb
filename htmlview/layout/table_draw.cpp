// Drawing of a table: caption, cell backgrounds and contents, 3-D frames
// and the border region between the cells.
#include "htmlview/layout/table.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/draw_helpers.h"

#include <QRegion>
#include <algorithm>
#include <vector>

namespace morvel::htmlview {

namespace {

// Cell backgrounds are clamped to this band of the canvas.
constexpr int CanvasTop = -200;
constexpr int CanvasBottom = 3000;

} // namespace

// Builds the cell's rectangle in document coordinates, before the scroll offset is taken off. The
// left edge is drawX_ plus TableX plus the column's offset inside its band, and the top is the
// grid top plus the row's Y in that column's band. The inner box starts CellSpacing in, because Wd
// and Ht include the spacing on the leading side. A row or column outside the laid-out arrays
// gives an empty rect, which Draw skips.
QRect ThtmlTable::CellRect(const TPlacedCell& placed) const
{
    if (size_t(placed.Row) >= rowTops_.size() || size_t(placed.Col) >= bandOfColumn_.size())
        return QRect();
    const TCellObj& cell = *placed.Obj;
    const int gridLeft = drawX_ + TableX + ColumnX(placed.Col);
    const int rowTop = GridTop() + RowY(placed.Row, BandOf(placed.Col));
    return QRect(QPoint(gridLeft + CellSpacing, rowTop + CellSpacing),
                 QPoint(gridLeft + cell.Wd - 1, rowTop + cell.Ht - 1));
}

int ThtmlTable::Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y)
{
    (void)imgr;
    YValue = y;
    drawX_ = x;
    const int yOff = Document->YOff;
    const int bandTop = aRect.y();
    const int bandBottom = aRect.y() + aRect.height();
    // The table is skipped if it lies wholly outside the band of aRect once yOff is taken off.
    // Example: y 100, DrawHeight 50, yOff 400 puts the table at -300..-250, so nothing is drawn
    // and only the next y is returned.
    if (y + DrawHeight - yOff < bandTop || y - yOff >= bandBottom)
        return y + SectionHeight;

    const int boxX = x + Indent;
    if (CaptionOnTop)
        captionCell_->Cell()->Draw(canvas, aRect, TotalWidth, boxX, ContentTop());

    const int gridX = x + TableX;
    const int gridTop = GridTop();
    // One grid per band of columns, each below the one before.
    std::vector<QRect> grids;
    // Bands are stacked one bandHeight_ apart. Each grid is CellSpacing wider than its band so
    // that it also covers the trailing spacing.
    for (int band = 0; band + 1 < int(bandStarts_.size()); ++band)
        grids.emplace_back(gridX, gridTop + band * bandHeight_ - yOff, BandWidth(band) + CellSpacing, bandHeight_);
    QRegion borderRegion;
    // The border region starts as the visible part of every grid. Each drawn cell is then cut out
    // of it, grown by 1 when there is a 3-D frame, so only the spacing between cells is filled
    // with BorderColor.
    if (HasBorderColor)
        for (const QRect& grid : grids)
            borderRegion += QRegion(grid.intersected(aRect));
    const TColor background = Document->Background();

    for (const TPlacedCell& placed : cells_) {
        const QRect rect = CellRect(placed);
        if (rect.isNull() || rect.bottom() + 1 - yOff < bandTop || rect.top() - yOff >= bandBottom)
            continue;
        TCellObj& cell = *placed.Obj;
        TCell& body = *cell.Cell();
        const int top = rect.top() - yOff;
        const int bottom = rect.bottom() + 1 - yOff;
        if (body.BkGnd) {
            // The fill is clamped to the canvas band. Example: a cell from -500 to 100 is filled
            // from -200 to 100.
            const int fillTop = std::max(top, CanvasTop);
            const int fillBottom = std::min(bottom, CanvasBottom);
            if (fillBottom > fillTop)
                canvas.FillRect(QRect(rect.left(), fillTop, rect.width(), fillBottom - fillTop), body.BkColor);
        }
        // The content width is the cell width less its leading spacing and both paddings, and
        // never below 0. The content is lowered by YIndent for vertical alignment.
        body.Draw(canvas, aRect, std::max(cell.Wd - CellSpacing - 2 * CellPadding, 0), rect.left() + CellPadding,
                  rect.top() + CellPadding + cell.YIndent);
        if (Border)
            Border3D(canvas, rect.left() - 1, top - 1, rect.right() + 2, bottom + 1, false, background);
        if (HasBorderColor) {
            const int grow = Border ? 1 : 0;
            borderRegion -= QRegion(rect.left() - grow, top - grow, rect.width() + 2 * grow, rect.height() + 2 * grow);
        }
    }

    if (HasBorderColor) {
        for (const QRect& part : borderRegion)
            canvas.FillRect(part, BorderColor);
    }
    // The outer frames are drawn after the cells and the border fill, so those fills cannot paint
    // over them.
    if (Border)
        for (const QRect& grid : grids)
            Border3D(canvas, grid.left(), grid.top(), grid.right() + 1, grid.bottom() + 1, true, background);
    // A bottom caption sits below the last band of the grid.
    if (!CaptionOnTop)
        captionCell_->Cell()->Draw(canvas, aRect, TotalWidth, boxX, gridTop + gridHeight_);
    return y + SectionHeight;
}

} // namespace morvel::htmlview

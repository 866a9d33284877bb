// Layout of a table: column widths, the cells, row heights, the table's
// height and its place beside the text.
#include "htmlview/layout/table.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/mul_div.h"
#include "htmlview/layout/table_shift.h"

#include <algorithm>
#include <numeric>

namespace morvel::htmlview {

namespace {

// A target width never goes below this.
constexpr int MinTargetWidth = 20;
// Heights summed over many rows stay below this.
constexpr long long MaxTableHeight = 1LL << 28;

// Row and column sums are held in long long and clamped here to 0..MaxTableHeight so they fit back
// into an int; a negative value becomes 0.
int ClampHeight(long long value)
{
    return int(std::clamp<long long>(value, 0, MaxTableHeight));
}

} // namespace

// A span ends with its band: the columns after it are in the band below.
int ThtmlTable::SpannedWidth(const TPlacedCell& cell) const
{
    // Before bands exist, a span may reach to the last column. Example: bandStarts_ {0,3,5} and a
    // cell at column 2 with span 3 gives bandEnd 3, last 3, and a width of columnLefts_[3] -
    // columnLefts_[2]. A span of 0 or less counts as 1.
    const int bandEnd = bandStarts_.empty() ? NumCols : bandStarts_[size_t(BandOf(cell.Col)) + 1];
    const int last = std::min(cell.Col + std::max(cell.Obj->ColSpan, 1), bandEnd);
    return columnLefts_[size_t(last)] - columnLefts_[size_t(cell.Col)];
}

// Splits the columns into bands that each fit MaxTableBandWidth, spacing included, and needs
// columnLefts_ from ComputeWidths. A final NumCols is appended so band b covers columns
// bandStarts_[b] up to bandStarts_[b+1]. Example: widths 400, 400, 400, spacing 2 and a limit of
// 1000; column 1 gives 802, which fits, while column 2 gives 1202 and starts a new band, so
// bandStarts_ is {0,2,3}.
void ThtmlTable::ComputeBands()
{
    bandStarts_.assign(1, 0);
    bandOfColumn_.assign(size_t(NumCols), 0);
    for (int c = 0; c < NumCols; ++c) {
        const int start = bandStarts_.back();
        // Every band holds at least one column, however wide.
        if (c > start && columnLefts_[size_t(c) + 1] - columnLefts_[size_t(start)] + CellSpacing > MaxTableBandWidth)
            bandStarts_.push_back(c);
        bandOfColumn_[size_t(c)] = int(bandStarts_.size()) - 1;
    }
    bandStarts_.push_back(NumCols);
}

int ThtmlTable::BandWidth(int band) const
{
    return columnLefts_[size_t(bandStarts_[size_t(band) + 1])] - columnLefts_[size_t(bandStarts_[size_t(band)])];
}

int ThtmlTable::ColumnX(int col) const
{
    return columnLefts_[size_t(col)] - columnLefts_[size_t(bandStarts_[size_t(BandOf(col))])];
}

// Every band repeats all rows, so a row's Y is offset by one whole band height for each band above
// it.
int ThtmlTable::RowY(int row, int band) const
{
    return ClampHeight(static_cast<long long>(band) * bandHeight_ + rowTops_[size_t(row)]);
}

int ThtmlTable::SpannedHeight(const TPlacedCell& cell) const
{
    const int last = std::min(cell.Row + std::max(cell.Obj->RowSpan, 1), Rows.Count());
    long long height = 0;
    for (int r = cell.Row; r < last; ++r)
        height += Rows[r]->RowHeight;
    return ClampHeight(height);
}

void ThtmlTable::ComputeWidths(int w)
{
    const TColumnMeasures columns = MeasureColumns(w);
    // Pixel tables share w out between the column minima and maxima. Percentage tables with a
    // WIDTH fill w, and those without take their natural width.
    if (PixelVariant())
        Widths = DistributeWidths(columns, w);
    else if (SpecWidth > 0)
        Widths = PercentWidthsForTableWidth(columns, w);
    else
        Widths = PercentWidthsNatural(columns, w);
    // This gives every column an entry; missing ones become 0.
    Widths.resize(size_t(NumCols), 0);
    Percents = columns.Percent;
    columnLefts_.assign(size_t(NumCols) + 1, 0);
    // columnLefts_ holds prefix sums of the widths, with negative widths counted as 0 and totals
    // capped. Example: widths 50 and 70 give 0, 50, 120.
    for (int c = 0; c < NumCols; ++c)
        columnLefts_[size_t(c) + 1] = int(std::min<long long>(
            MaxTableHeight, static_cast<long long>(columnLefts_[size_t(c)]) + std::max(Widths[size_t(c)], 0)));
}

// Every cell is laid out once, in document order so that character
// positions run row by row; until the row heights are known each goes where
// its row would be if no later cell changed it.
void ThtmlTable::LayOutCells(int gridTop, int& curs)
{
    const int inset = CellSpacing + CellPadding;
    for (const auto& row : Rows)
        row->RowHeight = 0;
    long long rowTop = 0;
    size_t next = 0;
    for (int r = 0; r < Rows.Count(); ++r) {
        int rowNeed = 0;
        for (; next < cells_.size() && cells_[next].Row == r; ++next) {
            const TPlacedCell& placed = cells_[next];
            TCellObj& cell = *placed.Obj;
            // The room for content is the spanned width less both paddings and the leading
            // spacing, and never below 0.
            const int width = std::max(SpannedWidth(placed) - 2 * CellPadding - CellSpacing, 0);
            const int y = ClampHeight(gridTop + rowTop + inset);
            int cellMaxWidth = 0;
            cell.VSize = cell.Cell()->DoLayout(y, 0, 0, curs, cellMaxWidth, width);
            cell.laidOutY_ = y;
            // Only single-row cells set this provisional row height; spanning cells raise the rows
            // later in ComputeRowHeights. Example: VSize 30, SpecHt 50, padding 2 and spacing 1
            // give max(30, 46) + 4 + 1 = 51.
            if (cell.RowSpan <= 1)
                rowNeed = std::max(rowNeed,
                                   std::max(cell.VSize, cell.SpecHt - 2 * CellPadding) + 2 * CellPadding + CellSpacing);
        }
        rowTop += rowNeed;
    }
}

void ThtmlTable::ComputeRowHeights()
{
    // Passes over the span counts in rising order; within a pass the cells
    // go row by row. Sorting once visits only the spans that occur.
    std::vector<const TPlacedCell*> order;
    order.reserve(cells_.size());
    for (const TPlacedCell& placed : cells_)
        order.push_back(&placed);
    // The stable sort keeps document order among equal spans. Every single-row cell therefore sets
    // its row before any spanning cell sums the rows it covers.
    std::stable_sort(order.begin(), order.end(), [](const TPlacedCell* a, const TPlacedCell* b) {
        return std::max(a->Obj->RowSpan, 1) < std::max(b->Obj->RowSpan, 1);
    });
    for (const TPlacedCell* placed : order) {
        const TCellObj& cell = *placed->Obj;
        const int span = std::max(cell.RowSpan, 1);
        const int need = std::max(cell.VSize, cell.SpecHt - 2 * CellPadding) + 2 * CellPadding + CellSpacing;
        if (span == 1) {
            TCellList& row = *Rows[placed->Row];
            row.RowHeight = std::max(row.RowHeight, need);
            continue;
        }
        // RowSpan was cut to the rows that remain.
        const int last = std::min(placed->Row + span, Rows.Count()) - 1;
        const int count = last - placed->Row + 1;
        const long long sum = SpannedHeight(*placed);
        // The guard on count covers a cell whose Row lies past the last row.
        if (count <= 0 || sum >= need)
            continue;
        // The shortfall is spread evenly and the remainder goes to the last spanned row. Example:
        // need 100, sum 70 and 4 rows give each row +7, and the last row +2 more.
        const long long share = (need - sum) / count;
        for (int r = placed->Row; r <= last; ++r)
            Rows[r]->RowHeight = ClampHeight(Rows[r]->RowHeight + share);
        Rows[last]->RowHeight = ClampHeight(Rows[last]->RowHeight + (need - sum) - share * count);
    }
}

// Applies only when a height is given. A percentage is in tenths of the client height, less the
// spacing and 3. Example: target 300, rows summing to 200 and 3 rows give +33 to the first two
// rows and +34 to the last.
void ThtmlTable::StretchToHeight()
{
    const int rows = Rows.Count();
    if (SpecHeight <= 0 || rows == 0)
        return;
    int target = SpecHeight;
    if (PercentHeight) {
        const int client = Document->Host().ClientHeight();
        target = MulDiv(std::max(client - CellSpacing - 3, 0), SpecHeight, PercentWhole);
    }
    long long sum = 0;
    for (const auto& row : Rows)
        sum += row->RowHeight;
    if (sum >= target)
        return;
    const long long share = (target - sum) / rows;
    for (int r = 0; r + 1 < rows; ++r)
        Rows[r]->RowHeight = ClampHeight(Rows[r]->RowHeight + share);
    Rows[rows - 1]->RowHeight = ClampHeight(Rows[rows - 1]->RowHeight + (target - sum) - share * (rows - 1));
}

void ThtmlTable::PlaceCells(int gridTop)
{
    // rowTops_ are prefix sums of the row heights. A band is all rows plus the trailing spacing,
    // and the grid is one band height per band, so ComputeBands must have run first.
    rowTops_.assign(size_t(Rows.Count()), 0);
    long long top = 0;
    for (int r = 0; r < Rows.Count(); ++r) {
        rowTops_[size_t(r)] = ClampHeight(top);
        top += Rows[r]->RowHeight;
    }
    bandHeight_ = ClampHeight(top + CellSpacing);
    gridHeight_ = ClampHeight(static_cast<long long>(bandHeight_) * (int(bandStarts_.size()) - 1));

    const int inset = CellSpacing + CellPadding;
    for (const TPlacedCell& placed : cells_) {
        TCellObj& cell = *placed.Obj;
        cell.Ht = SpannedHeight(placed);
        cell.Wd = SpannedWidth(placed);
        // room is the height left over after the content. Middle alignment takes half of it and
        // bottom alignment all of it; a negative room gives no indent.
        const int room = cell.Ht - cell.VSize - CellSpacing - 2 * CellPadding;
        cell.YIndent = cell.VAlign == vaMiddle   ? std::max(room / 2, 0)
                       : cell.VAlign == vaBottom ? std::max(room, 0)
                                                 : 0;
        // The final Y is computed the same way as in LayOutCells, so the shift is only the
        // difference between the two.
        const int y =
            ClampHeight(static_cast<long long>(gridTop) + RowY(placed.Row, BandOf(placed.Col)) + inset + cell.YIndent);
        // The content keeps its shape wherever it is; only its place moves.
        ShiftCellY(*cell.Cell(), y - cell.laidOutY_);
        cell.laidOutY_ = y;
    }
}

// The steps run in order: widths, bands, top caption, cells, row heights, stretch, placement, then
// bottom caption. Each step reads what the one before it stored.
int ThtmlTable::LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr)
{
    YValue = y;
    StartCurs = curs;
    imgr.SetLevel(y, ListLevel);
    const int left = imgr.LeftSideAt(y);
    const int available = imgr.RightSideAt(y) - left;

    int w = available;
    if (SpecWidth > 0)
        w = PercentWidth ? MulDiv(available, SpecWidth, PercentWhole) : SpecWidth;
    w = std::max(w - CellSpacing, MinTargetWidth);

    // A failed Prepare is raised as EProcessError carrying error_.
    if (!Prepare())
        throw EProcessError(error_);
    ComputeWidths(w);
    ComputeBands();
    int widest = 0;
    for (int band = 0; band + 1 < int(bandStarts_.size()); ++band)
        widest = std::max(widest, BandWidth(band));
    // The table is as wide as its widest band plus the spacing. The box is at least as wide as the
    // caption needs.
    TableWidth = CellSpacing + widest;
    TotalWidth = std::max(TableWidth, CaptionMin());

    const int contentTop = ContentTop();
    int captionMaxWidth = 0;
    CaptionHeight = 0;
    if (CaptionOnTop)
        CaptionHeight = captionCell_->Cell()->DoLayout(contentTop, 0, 0, curs, captionMaxWidth, TotalWidth);
    LayOutCells(GridTop(), curs);
    ComputeRowHeights();
    StretchToHeight();
    PlaceCells(GridTop());
    TableHeight = gridHeight_;
    if (!CaptionOnTop)
        CaptionHeight =
            captionCell_->Cell()->DoLayout(GridTop() + gridHeight_, 0, 0, curs, captionMaxWidth, TotalWidth);
    SectionHeight = ClampHeight(static_cast<long long>(CaptionHeight) + gridHeight_);

    Indent = 0;
    // Justify 2 centres the table and 3 moves it to the right, only when it is narrower than the
    // room. The indent is then made relative to imgr.LeftEdge, and TableX centres the grid when
    // the caption is wider.
    if (TotalWidth < available) {
        if (Justify == 2)
            Indent = (available - TotalWidth) / 2;
        else if (Justify == 3)
            Indent = available - TotalWidth;
    }
    Indent += left - imgr.LeftEdge;
    TableX = Indent + (TotalWidth - TableWidth) / 2;
    maxWidth = TotalWidth;

    // A floating table gains VSpace above and below and is registered as a float: on the right for
    // Justify 3, otherwise on the left. It returns 0 so the text that follows flows beside it.
    if (Float) {
        SectionHeight += 2 * VSpace;
        DrawHeight = SectionHeight;
        imgr.AddFloat(y, TotalWidth + HSpace + 1,
                      Justify == 3 ? IndentManagerBasic::RightSide : IndentManagerBasic::LeftSide, SectionHeight);
        return 0;
    }
    DrawHeight = SectionHeight;
    return SectionHeight;
}

// The caption, every cell and each cell's laidOutY_ move together. A later PlaceCells then
// measures its shift from the moved place, while rowTops_ stay valid because they are relative to
// the grid.
void ThtmlTable::ShiftY(int dy)
{
    if (dy == 0)
        return;
    YValue += dy;
    ShiftCellY(*captionCell_->Cell(), dy);
    for (const TPlacedCell& placed : cells_) {
        ShiftCellY(*placed.Obj->Cell(), dy);
        placed.Obj->laidOutY_ += dy;
    }
}

} // namespace morvel::htmlview

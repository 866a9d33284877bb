// A TABLE: rows of cells, an optional caption, spacing, padding, borders and
// colours. Column widths come from the cells' minimum and maximum widths and
// from WIDTH attributes; each cell body is a TCell, so tables nest.
//
// Built by the parser in document order:
//   auto table = std::make_unique<ThtmlTable>(document, listLevel, enclosingCell, justify, tableAttributes);
//   auto row = std::make_unique<TCellList>(rowAttributes);
//   auto cell = std::make_unique<TCellObj>(document, cellAttributes, vAlign);
//   ... fill cell->Cell() like any TCell ...
//   row->Add(std::move(cell));
//   table->AddRow(std::move(row));
//   table->CaptionCell().Cell() takes the caption; CaptionOnTop = false puts it below.
//   enclosingCell->AddSection(std::move(table));
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/layout/cell.h"
#include "htmlview/base/free_list.h"
#include "htmlview/layout/section_base.h"
#include "htmlview/layout/table_columns.h"
#include "htmlview/base/viewer_color.h"

#include <memory>
#include <string>
#include <vector>

namespace morvel::htmlview {

// Places in one table's grid (cells, and the places their spans reach
// into): a span that would take the grid past this is cut to what fits, so
// a few bytes of a page cannot claim gigabytes, yet every cell still shows.
constexpr long long MaxTableGridCells = 1 << 20;
// The widest COLSPAN and ROWSPAN taken, as browsers take them.
constexpr int MaxColSpan = 1000;
constexpr int MaxRowSpan = 65534;
// The widest page the viewer shows. A table whose columns need more is laid
// out in bands of as many columns as this holds, one band below the other,
// so that no column lies beyond the page's right edge.
constexpr int MaxTableBandWidth = 6000;

enum TVAlign : int { vaTop = 0, vaMiddle = 1, vaBottom = 2 };

// One cell of a table. A dummy (no TCell) stands in a row for the part of a
// spanned cell that reaches into another column or row.
class TCellObj {
public:
    // COLSPAN, ROWSPAN, WIDTH, HEIGHT and BGCOLOR from the attributes;
    // vAlign is the parser's (TVAlign).
    TCellObj(TSectionList* document, const TAttributeList& attributes, int vAlign);
    // A dummy cell.
    TCellObj(int colSpan, int rowSpan);
    TCellObj(const TCellObj&) = delete;
    TCellObj& operator=(const TCellObj&) = delete;
    ~TCellObj();

    int ColSpan = 1;
    int RowSpan = 1;
    int SpecWd = 0; // pixels, or tenths of a percent
    bool PercentWd = false;
    int SpecHt = 0; // HEIGHT in pixels; 0 when not given
    int VAlign = vaTop;
    int Wd = 0; // spanned width and height after layout
    int Ht = 0;
    int YIndent = 0; // vertical offset of the content
    int VSize = 0;   // content height

    // The cell body; null for a dummy.
    TCell* Cell() const { return cell_.get(); }
    bool IsDummy() const { return !cell_; }

private:
    friend class ThtmlTable;

    std::unique_ptr<TCell> cell_;
    // The body's own minimum and maximum width, kept for one layout pass
    // so that nested tables are measured once, not once per level.
    int min_ = 0;
    int max_ = 0;
    unsigned measured_ = 0;
    // Document Y where the content was last laid out or moved to.
    int laidOutY_ = 0;
};

// One row: cells and placeholders (null) for the columns a spanned cell
// covers to its right.
class TCellList {
public:
    TCellList() = default;
    // BGCOLOR of the row.
    explicit TCellList(const TAttributeList& attributes);
    TCellList(const TCellList&) = delete;
    TCellList& operator=(const TCellList&) = delete;

    bool BkGnd = false;
    TColor BkColor = 0;
    int RowHeight = 0;

    int Count() const { return int(items_.size()); }
    // The cell at a column; null for a placeholder or past the row's end.
    TCellObj* Items(int index) const;
    // A null cell adds a placeholder.
    void Add(std::unique_ptr<TCellObj> cell);
    void Insert(int index, std::unique_ptr<TCellObj> cell);
    // The whole row at once, for rebuilding it in one pass.
    std::vector<std::unique_ptr<TCellObj>> TakeItems() { return std::move(items_); }
    void SetItems(std::vector<std::unique_ptr<TCellObj>> items) { items_ = std::move(items); }

private:
    std::vector<std::unique_ptr<TCellObj>> items_;
};

class ThtmlTable : public TSectionBase {
public:
    // masterCell is the cell that holds the table (the document for a
    // table directly in the page); justify is the justification current
    // at the table (1 left, 2 centre, 3 right), which ALIGN overrides.
    ThtmlTable(TSectionList* document, int listLevel, TCell* masterCell, int justify, const TAttributeList& attributes);
    ~ThtmlTable() override;

    TFreeList<TCellList> Rows;
    bool CaptionOnTop = true;
    bool Border = false;
    int Justify = 1;
    bool Float = false;
    int NumCols = 0;
    int TableWidth = 0;
    int TotalWidth = 0;
    int SpecWidth = 0; // pixels, or tenths of a percent
    bool PercentWidth = false;
    int SpecHeight = 0;
    bool PercentHeight = false;
    bool HasAbsCellWidth = false;
    int CaptionHeight = 0;
    int TableHeight = 0;
    int CellPadding = 1;
    int CellSpacing = 2;
    std::vector<int> Widths;   // one per column
    std::vector<int> Percents; // tenths, one per column
    int HSpace = 5;
    int VSpace = 0;
    int ListLevel = 0;
    int Indent = 0; // left of the table box, relative to the holding cell
    int TableX = 0; // left of the grid, likewise
    bool BkGnd = false;
    TColor BkColor = 0;
    bool HasBorderColor = false;
    TColor BorderColor = 0;
    TCell* MasterCell; // not owned

    TCellObj& CaptionCell() const { return *captionCell_; }
    // Rows are added in order; null is ignored.
    void AddRow(std::unique_ptr<TCellList> row);

    void CopySelectionText() override;
    int LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr) override;
    int Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y) override;
    bool LinkAtPoint(int x, int y, TFormControlObj*& formControl, TUrlTarget& urlTarget) override;
    bool ImageAtPoint(int x, int y, int& xInImage, int& yInImage, TImageObj*& image) override;
    int CharPosAtPoint(int x, int y, bool& inText, TCell*& cell, int& lineHeight, int& lineTop, int& charX) override;
    int SearchText(int pos, const std::string& text, bool matchCase) override;
    int DocToSourcePos(int pos) override;
    int SourceToDocPos(int sourcePos, bool fromEnd) override;
    bool CharPosToPoint(int pos, int& x, int& y) override;
    bool CharAtPos(int pos, char& ch, TSectionBase*& section) override;
    void RefreshFonts() override;
    void MeasureMinMax(int& minWidth, int& maxWidth) override;

    // Moves everything laid out by dy (document pixels): a cell laid out
    // before its row's final place was known is moved rather than laid out
    // again, which keeps nested tables linear in their depth.
    void ShiftY(int dy);

private:
    // A real cell with its row and first column.
    struct TPlacedCell {
        int Row;
        int Col;
        TCellObj* Obj;
    };

    // Colours, span expansion and the column count, once.
    void Initialize();
    // Each expansion keeps the grid within MaxTableGridCells; gridCells
    // counts its places.
    void ExpandColSpans(long long& gridCells);
    void ExpandRowSpans(long long& gridCells);
    bool IsTopLevel() const;
    // The cells' own minimum and maximum widths (kept for the pass).
    void MeasureCells();
    // Initialize and measure for MeasureMinMax or LayOut; false (with
    // error_ set) when the table cannot be shown.
    bool Prepare();
    bool PixelVariant() const { return HasAbsCellWidth && SpecWidth == 0; }
    TColumnMeasures MeasureColumns(int t) const;
    int CaptionMin() const;

    // Layout steps.
    void ComputeWidths(int w);
    // The columns in bands no wider than MaxTableBandWidth.
    void ComputeBands();
    int BandOf(int col) const { return bandOfColumn_.empty() ? 0 : bandOfColumn_[size_t(col)]; }
    // Left of a column and top of a row within the grid, its band's place
    // included.
    int ColumnX(int col) const;
    int RowY(int row, int band) const;
    // Width of a band's columns, without the spacing after the last.
    int BandWidth(int band) const;
    void LayOutCells(int gridTop, int& curs);
    void ComputeRowHeights();
    void StretchToHeight();
    void PlaceCells(int gridTop);

    int SpannedWidth(const TPlacedCell& cell) const;
    int SpannedHeight(const TPlacedCell& cell) const;
    // Document Y of the top of the section's content (below VSpace).
    int ContentTop() const { return YValue + (Float ? VSpace : 0); }
    int GridTop() const { return ContentTop() + (CaptionOnTop ? CaptionHeight : 0); }
    // The rectangle of a cell at the last draw: panel X, document Y.
    QRect CellRect(const TPlacedCell& cell) const;
    // The cell whose rectangle holds the point; null when none.
    TCellObj* CellAtPoint(int x, int y) const;
    // The caption when the point lies in its band within TotalWidth.
    TCell* CaptionAtPoint(int x, int y) const;
    // Visits the caption (on top), the cells row by row and the caption
    // (below) until visit returns true.
    template <class Visit>
    bool VisitCells(Visit visit) const;

    std::unique_ptr<TCellObj> captionCell_;
    bool initialized_ = false;
    // A failure found while measuring; raised by the next layout, so that
    // the cell holding this table drops it and no enclosing table does.
    std::string error_;
    std::vector<TPlacedCell> cells_;
    std::vector<int> columnLefts_;  // left of each column relative to the grid
    std::vector<int> rowTops_;      // top of each row relative to the grid
    std::vector<int> bandStarts_;   // first column of each band, then NumCols
    std::vector<int> bandOfColumn_; // the band of each column
    int bandHeight_ = 0;            // one band: the rows and the spacing below
    int gridHeight_ = 0;
    int drawX_ = 0; // panel X of the holding cell's left at the last draw
};

} // namespace morvel::htmlview

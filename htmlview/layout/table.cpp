// Table, row and cell objects: attributes, colour inheritance, span
// expansion and the minimum and maximum widths.
#include "htmlview/layout/table.h"

#include "htmlview/layout/document.h"
#include "htmlview/base/html_color.h"
#include "htmlview/layout/mul_div.h"
#include "crypto/ascii_case.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>

namespace morvel::htmlview {

namespace {

// Bounds applied by the table constructor. Padding, spacing, HSPACE and VSPACE above these are cut
// to them, while a HEIGHT percentage above MaxPercentHeight is ignored rather than cut.
constexpr int MaxCellPadding = 50;
constexpr int MaxCellSpacing = 40;
constexpr int MaxHSpace = 40;
constexpr int MaxVSpace = 200;
constexpr int MaxPercentHeight = 110;
// Pixel sizes from a page beyond this are taken as this, so that sums over
// many rows and columns stay far from integer overflow.
constexpr int MaxPixelSize = 32767;

// Tables directly in the page start a measuring pass; nested tables reuse
// what their cells measured within it.
std::atomic<unsigned> MeasurePass{1};

// The number itself comes from AttrNumber; this only asks whether the text holds a percent sign
// anywhere, as in "50%".
bool HasPercent(const TAttribute& attribute)
{
    return attribute.AttrText.find('%') != std::string::npos;
}

int PixelSize(int value)
{
    return std::min(value, MaxPixelSize);
}

// Takes the absolute value, capped at limit, widened to long long first so that INT_MIN has a
// magnitude to take. Example: -30 with limit 40 gives 30, and 500 gives 40.
int Limited(int value, int limit)
{
    return int(std::min<long long>(limit, std::llabs(static_cast<long long>(value))));
}

} // namespace

// Attributes apply in order, so a repeated valid one overrides an earlier one, while an invalid
// value (a span of 1 or less, a percent outside 1..100, pixels of 0 or below) leaves what was
// there. vAlign outside the enum is clamped, so 7 becomes vaBottom.
TCellObj::TCellObj(TSectionList* document, const TAttributeList& attributes, int vAlign)
    : VAlign(std::clamp(vAlign, int(vaTop), int(vaBottom))), cell_(std::make_unique<TCell>(document))
{
    for (const auto& attribute : attributes) {
        const int number = attribute->AttrNumber;
        switch (attribute->AttrSymbol) {
        case ColSpanSy:
            if (number > 1)
                ColSpan = std::min(number, MaxColSpan);
            break;
        case RowSpanSy:
            if (number > 1)
                RowSpan = std::min(number, MaxRowSpan);
            break;
        case WidthSy:
            if (HasPercent(*attribute)) {
                if (number >= 1 && number <= 100) {
                    // WIDTH="25%" is kept as 250 tenths of a percent, and PercentWd tells the two
                    // units apart.
                    SpecWd = number * 10;
                    PercentWd = true;
                }
            } else if (number > 0) {
                SpecWd = PixelSize(number);
                PercentWd = false;
            }
            break;
        case HeightSy:
            if (number > 0)
                SpecHt = PixelSize(number);
            break;
        case BGColorSy:
            // The returned flag says whether BkColor now holds a colour; a colour set here is kept
            // when Initialize passes row and table colours down.
            cell_->BkGnd = ParseHtmlColor(attribute->AttrText, cell_->BkColor);
            break;
        default:
            break;
        }
    }
}

// No body is created, so IsDummy() holds, and the cells_ list, MeasureCells and RefreshFonts all
// pass over it.
TCellObj::TCellObj(int colSpan, int rowSpan) : ColSpan(colSpan), RowSpan(rowSpan)
{}

TCellObj::~TCellObj() = default;

TCellList::TCellList(const TAttributeList& attributes)
{
    // Only BGCOLOR is read; Initialize gives it to the row's cells that lack their own.
    if (const TAttribute* color = attributes.FindAttribute(BGColorSy))
        BkGnd = ParseHtmlColor(color->AttrText, BkColor);
}

TCellObj* TCellList::Items(int index) const
{
    // An index past either end gives null, the same as a placeholder, so callers walking past a
    // short row need no bounds check.
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

void TCellList::Add(std::unique_ptr<TCellObj> cell)
{
    items_.push_back(std::move(cell));
}

void TCellList::Insert(int index, std::unique_ptr<TCellObj> cell)
{
    // The index is clamped into 0..Count(), so a negative one inserts at the front and a large one
    // appends.
    items_.insert(items_.begin() + std::clamp(index, 0, Count()), std::move(cell));
}

ThtmlTable::ThtmlTable(TSectionList* document, int listLevel, TCell* masterCell, int justify,
                       const TAttributeList& attributes)
    : TSectionBase(document), Justify(justify), ListLevel(listLevel), MasterCell(masterCell),
      captionCell_(std::make_unique<TCellObj>(document, TAttributeList(), vaTop))
{
    for (const auto& attribute : attributes) {
        const int number = attribute->AttrNumber;
        switch (attribute->AttrSymbol) {
        // The comparison ignores case. LEFT and RIGHT set Justify 1 or 3 and also make the table
        // float, CENTER only centres, and any other value keeps the justify passed in.
        case AlignSy: {
            const std::string align = AsciiUpper(attribute->AttrText);
            if (align == "CENTER") {
                Justify = 2;
            } else if (align == "LEFT" || align == "RIGHT") {
                Justify = align == "LEFT" ? 1 : 3;
                Float = true;
            }
            break;
        }
        case BGColorSy:
            BkGnd = ParseHtmlColor(attribute->AttrText, BkColor);
            break;
        case BorderSy:
            // Any positive BORDER turns borders on; the number itself is not kept.
            Border = number > 0;
            break;
        case CellPaddingSy:
            if (number >= 0)
                CellPadding = std::min(number, MaxCellPadding);
            break;
        case CellSpacingSy:
            if (number >= 0)
                CellSpacing = std::min(number, MaxCellSpacing);
            break;
        case WidthSy:
            if (HasPercent(*attribute)) {
                if (number >= 1 && number <= 100) {
                    SpecWidth = number * 10;
                    PercentWidth = true;
                }
            } else if (number > 0) {
                SpecWidth = PixelSize(number);
                PercentWidth = false;
            }
            break;
        case HeightSy:
            // A percentage HEIGHT counts only for a table held directly by the document, stored in
            // tenths. For a nested table the number falls to the pixel branch, so "50%" gives 50
            // pixels.
            if (HasPercent(*attribute) && masterCell != nullptr && masterCell == document) {
                if (number >= 1 && number <= MaxPercentHeight) {
                    SpecHeight = number * 10;
                    PercentHeight = true;
                }
            } else if (number > 0) {
                SpecHeight = PixelSize(number);
                PercentHeight = false;
            }
            break;
        case BorderColorSy:
            HasBorderColor = ParseHtmlColor(attribute->AttrText, BorderColor);
            break;
        case HSpaceSy:
            HSpace = Limited(number, MaxHSpace);
            break;
        case VSpaceSy:
            VSpace = Limited(number, MaxVSpace);
            break;
        default:
            break;
        }
    }
    // Runs after all attributes, so attribute order does not matter: with a border the default
    // spacing of 2 becomes 4, and CELLSPACING=0 becomes 2.
    if (Border)
        CellSpacing = std::max(1, CellSpacing + 2);
}

ThtmlTable::~ThtmlTable() = default;

void ThtmlTable::AddRow(std::unique_ptr<TCellList> row)
{
    Rows.Add(std::move(row));
}

bool ThtmlTable::IsTopLevel() const
{
    // A null master cell also counts as top level; such tables start a new measuring pass in
    // Prepare.
    return MasterCell == nullptr || MasterCell == Document;
}

void ThtmlTable::Initialize()
{
    // A second call only rethrows a stored failure, since the rows are already expanded.
    if (initialized_) {
        if (!error_.empty())
            throw EProcessError(error_);
        return;
    }
    // Expansion changes the rows, so it must never run twice, even after
    // it failed.
    initialized_ = true;

    // Colours pass down one level at a time. The table takes its holding cell's background when it
    // has none, then each cell without BGCOLOR takes its row's, else the table's. Example: in a
    // red cell, a table with one blue row gives that row's plain cells blue and the other rows'
    // cells red.
    if (!BkGnd && MasterCell != nullptr && MasterCell->BkGnd) {
        BkGnd = true;
        BkColor = MasterCell->BkColor;
    }
    for (const auto& row : Rows)
        for (int c = 0; c < row->Count(); ++c) {
            TCell* cell = row->Items(c) != nullptr ? row->Items(c)->Cell() : nullptr;
            if (cell == nullptr || cell->BkGnd)
                continue;
            if (row->BkGnd) {
                cell->BkGnd = true;
                cell->BkColor = row->BkColor;
            } else if (BkGnd) {
                cell->BkGnd = true;
                cell->BkColor = BkColor;
            }
        }

    // gridCells starts at the places the rows already hold and grows by each span place kept, so
    // both expansions share one MaxTableGridCells budget. Columns go first because the dummies
    // they add carry row spans down.
    long long gridCells = 0;
    for (const auto& row : Rows)
        gridCells += row->Count();
    ExpandColSpans(gridCells);
    ExpandRowSpans(gridCells);
    // After expansion every spanned place has its own entry, so the longest row gives the column
    // count; shorter rows simply end early.
    NumCols = 0;
    for (const auto& row : Rows)
        NumCols = std::max(NumCols, row->Count());

    // cells_ lists only real cells, row by row, each with the row and the column it starts in;
    // measuring walks this list, not the rows.
    cells_.clear();
    for (int r = 0; r < Rows.Count(); ++r)
        for (int c = 0; c < Rows[r]->Count(); ++c)
            if (TCellObj* cell = Rows[r]->Items(c); cell != nullptr && !cell->IsDummy())
                cells_.push_back({r, c, cell});
}

namespace {

// How many of Wanted more grid places still fit; at least 0.
long long Room(long long gridCells, long long wanted)
{
    // Example: with 3 places left and 10 wanted, 3; with the grid full, 0. Wanted is never
    // negative here, since callers pass a span less one.
    return std::clamp(MaxTableGridCells - gridCells, 0LL, wanted);
}

} // namespace

// Each row is rebuilt in one pass, so that wide rows cost their length,
// not their length times their spans.
void ThtmlTable::ExpandColSpans(long long& gridCells)
{
    for (const auto& row : Rows) {
        // Moving the unique_ptrs leaves each TCellObj where it is, so the raw pointer taken from
        // item stays valid after the move into expanded.
        std::vector<std::unique_ptr<TCellObj>> items = row->TakeItems();
        std::vector<std::unique_ptr<TCellObj>> expanded;
        expanded.reserve(items.size());
        for (auto& item : items) {
            TCellObj* cell = item.get();
            expanded.push_back(std::move(item));
            // Placeholders and dummies already stand for span places, so they are moved over
            // without being expanded again.
            if (cell == nullptr || cell->IsDummy())
                continue;
            if (cell->SpecWd > 0 && !cell->PercentWd)
                HasAbsCellWidth = true;
            // A span past the grid's bound is cut: the cell still shows.
            cell->ColSpan = 1 + int(Room(gridCells, cell->ColSpan - 1));
            gridCells += cell->ColSpan - 1;
            for (int i = 1; i < cell->ColSpan; ++i)
                expanded.push_back(cell->RowSpan < 2 ? nullptr : std::make_unique<TCellObj>(0, cell->RowSpan));
        }
        row->SetItems(std::move(expanded));
    }
}

// A cell spanning rows puts a dummy into its column of each row below; a
// row shorter than that column gets the dummy at its end. Rows are rebuilt
// top to bottom, each in one pass, with the columns the rows above still
// reach into.
void ThtmlTable::ExpandRowSpans(long long& gridCells)
{
    const int rowCount = Rows.Count();
    // Entries whose last row has passed are not removed at once; the walk erases them when it
    // meets them.
    std::map<int, int> reaching; // column -> last row a span above covers
    for (int r = 0; r < rowCount; ++r) {
        std::vector<std::unique_ptr<TCellObj>> items = Rows[r]->TakeItems();
        std::vector<std::unique_ptr<TCellObj>> expanded;
        expanded.reserve(items.size());
        size_t next = 0;
        int c = 0;
        for (;;) {
            // Only entries at or to the right of c matter, and stale ones met here are dropped, so
            // reach is the first live span at or after c.
            auto reach = reaching.lower_bound(c);
            while (reach != reaching.end() && reach->second < r)
                reach = reaching.erase(reach);
            if (next >= items.size()) {
                if (reach == reaching.end())
                    break;
                c = reach->first; // past the row's own cells only the spans count
            }
            // A live span in this column takes the place first; the row's own next cell moves one
            // column to the right.
            if (reach != reaching.end() && reach->first == c) {
                expanded.push_back(std::make_unique<TCellObj>(0, 0));
            } else {
                TCellObj* cell = items[next].get();
                expanded.push_back(std::move(items[next++]));
                if (cell != nullptr && cell->RowSpan >= 2) {
                    // The span is cut to the rows that remain, then to the grid budget. Example: 4
                    // rows and a cell in row 2 with ROWSPAN 5 give wanted min(5, 2) - 1 = 1, so
                    // RowSpan 2 and reaching[c] = 3.
                    const int wanted = std::min(cell->RowSpan, rowCount - r) - 1;
                    cell->RowSpan = 1 + int(Room(gridCells, wanted));
                    gridCells += cell->RowSpan - 1;
                    if (cell->RowSpan >= 2)
                        reaching[c] = r + cell->RowSpan - 1;
                }
            }
            ++c;
        }
        Rows[r]->SetItems(std::move(expanded));
    }
}

void ThtmlTable::MeasureCells()
{
    // Each cell is measured at most once per pass number. measured_ starts at 0 and the counter at
    // 1, so the first call always measures. A nested table's Prepare does not advance the pass, so
    // cells it has measured within a pass are not measured again.
    const unsigned pass = MeasurePass.load();
    const auto measure = [pass](TCellObj& cell) {
        if (cell.measured_ == pass)
            return;
        cell.cell_->MeasureMinMax(cell.min_, cell.max_);
        cell.measured_ = pass;
    };
    for (const TPlacedCell& placed : cells_)
        measure(*placed.Obj);
    measure(*captionCell_);
}

bool ThtmlTable::Prepare()
{
    // The pass advances before the error check, so a top-level table always starts a fresh pass,
    // even one that failed before.
    if (IsTopLevel())
        ++MeasurePass;
    // A stored failure makes every later call return false without touching the rows again.
    if (!error_.empty())
        return false;
    try {
        Initialize();
        MeasureCells();
    } catch (const EProcessError& error) {
        // Raised by the next layout of this table: only this table goes.
        error_ = error.what();
        return false;
    }
    return true;
}

TColumnMeasures ThtmlTable::MeasureColumns(int t) const
{
    std::vector<TColumnCell> cells;
    cells.reserve(cells_.size());
    // extra is what each cell adds around its body: padding on both sides and one spacing, so
    // padding 1 and spacing 2 give 4. RawMin keeps the body's own minimum for cells with a pixel
    // width.
    const int extra = 2 * CellPadding + CellSpacing;
    for (const TPlacedCell& placed : cells_) {
        const TCellObj& cell = *placed.Obj;
        cells.push_back({placed.Col, std::max(cell.ColSpan, 1), cell.min_ + extra, cell.max_ + extra, cell.min_,
                         cell.SpecWd, cell.PercentWd});
    }
    // Tables with a pixel cell width and no table WIDTH take the pixel measures. Others take the
    // percentage ones, where t is the table's pixel width used to turn pixel cell widths into
    // shares.
    if (PixelVariant())
        return MeasureColumnsPixel(NumCols, cells, extra);
    return MeasureColumnsPercent(NumCols, cells, t);
}

int ThtmlTable::CaptionMin() const
{
    return captionCell_->min_;
}

void ThtmlTable::MeasureMinMax(int& minWidth, int& maxWidth)
{
    // Both stay 0 when Prepare fails, so a table that cannot be shown takes no room.
    minWidth = 0;
    maxWidth = 0;
    if (!Prepare())
        return;
    const TColumnMeasures columns = MeasureColumns(PercentWidth ? 0 : SpecWidth);
    // Columns past what the page holds go into bands below: the table
    // never needs more than a band, or its widest column.
    const int widestColumn = columns.Count() > 0 ? *std::max_element(columns.Min.begin(), columns.Min.end()) : 0;
    // Example: three columns whose minimums are 2500 each, with spacing 2, give a sum of 7502,
    // which is cut to the band of 6000. A single column of 7000 would widen the band to 7002.
    const long long band = std::max<long long>(MaxTableBandWidth, widestColumn + CellSpacing);
    long long min = std::min(columns.SumMin() + CellSpacing, band);
    long long max = std::max(min, std::min(columns.SumMax() + CellSpacing, band));
    // A pixel WIDTH can raise both widths, but never lowers them below what the columns need.
    if (SpecWidth > 0 && !PercentWidth) {
        min = std::max<long long>(min, SpecWidth);
        max = std::max<long long>(max, SpecWidth);
    }
    const int caption = CaptionMin();
    // The caption's minimum counts too. Both results are clamped to 0..INT32_MAX/4, so a sum of a
    // few of them stays within int.
    minWidth = int(std::clamp<long long>(std::max<long long>(caption, min), 0, INT32_MAX / 4));
    maxWidth = int(std::clamp<long long>(std::max<long long>(caption, max), 0, INT32_MAX / 4));
}

void ThtmlTable::RefreshFonts()
{
    // Placeholders and dummies have no body to refresh; the caption has one and is refreshed last.
    for (const auto& row : Rows)
        for (int c = 0; c < row->Count(); ++c)
            if (TCellObj* cell = row->Items(c); cell != nullptr && !cell->IsDummy())
                cell->Cell()->RefreshFonts();
    captionCell_->Cell()->RefreshFonts();
}

} // namespace morvel::htmlview

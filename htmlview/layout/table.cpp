// Table, row and cell objects: attributes, colour inheritance, span
// expansion and the minimum and maximum widths.
#include "htmlview/layout/table.h"

#include "htmlview/layout/document.h"
#include "htmlview/parse/html_color.h"
#include "htmlview/layout/mul_div.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

namespace morvel::htmlview {

namespace {

constexpr int MaxCellPadding = 50;
constexpr int MaxCellSpacing = 40;
constexpr int MaxHSpace = 40;
constexpr int MaxVSpace = 200;
constexpr int MaxPercentHeight = 110;
// Pixel sizes from a page beyond this are taken as this, so that sums over
// many rows and columns stay far from integer overflow.
constexpr int MaxPixelSize = 32767;
// A span is capped before anything is expanded from it: one column more
// than a table may have still drops the table, as a larger one would.
constexpr int MaxColSpan = MaxTableColumns + 1;
constexpr int MaxRowSpan = 65535;

// Tables directly in the page start a measuring pass; nested tables reuse
// what their cells measured within it.
std::atomic<unsigned> MeasurePass{1};

bool HasPercent(const TAttribute& attribute)
{
    return attribute.AttrText.find('%') != std::string::npos;
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int PixelSize(int value)
{
    return std::min(value, MaxPixelSize);
}

int Limited(int value, int limit)
{
    return int(std::min<long long>(limit, std::llabs(static_cast<long long>(value))));
}

} // namespace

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
            cell_->BkGnd = ParseHtmlColor(attribute->AttrText, cell_->BkColor);
            break;
        default:
            break;
        }
    }
}

TCellObj::TCellObj(int colSpan, int rowSpan) : ColSpan(colSpan), RowSpan(rowSpan)
{}

TCellObj::~TCellObj() = default;

TCellList::TCellList(const TAttributeList& attributes)
{
    if (const TAttribute* color = attributes.FindAttribute(BGColorSy))
        BkGnd = ParseHtmlColor(color->AttrText, BkColor);
}

TCellObj* TCellList::Items(int index) const
{
    return index >= 0 && index < Count() ? items_[size_t(index)].get() : nullptr;
}

void TCellList::Add(std::unique_ptr<TCellObj> cell)
{
    items_.push_back(std::move(cell));
}

void TCellList::Insert(int index, std::unique_ptr<TCellObj> cell)
{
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
        case AlignSy: {
            const std::string align = UpperCase(attribute->AttrText);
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
    return MasterCell == nullptr || MasterCell == Document;
}

void ThtmlTable::Initialize()
{
    if (initialized_) {
        if (!error_.empty())
            throw EProcessError(error_);
        return;
    }
    // Expansion changes the rows, so it must never run twice, even after
    // it failed.
    initialized_ = true;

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

    // Every insertion below is checked against the limit first, so a
    // page cannot make the rows grow far beyond it.
    const bool tooWide =
        std::any_of(Rows.begin(), Rows.end(), [](const auto& row) { return row->Count() > MaxTableColumns; });
    try {
        if (tooWide)
            throw EProcessError(TooManyColumnsMessage);
        ExpandColSpans();
        ExpandRowSpans();
    } catch (const EProcessError& error) {
        error_ = error.what();
        throw;
    }
    NumCols = 0;
    for (const auto& row : Rows)
        NumCols = std::max(NumCols, row->Count());

    cells_.clear();
    for (int r = 0; r < Rows.Count(); ++r)
        for (int c = 0; c < Rows[r]->Count(); ++c)
            if (TCellObj* cell = Rows[r]->Items(c); cell != nullptr && !cell->IsDummy())
                cells_.push_back({r, c, cell});
}

void ThtmlTable::ExpandColSpans()
{
    for (const auto& row : Rows) {
        for (int c = 0; c < row->Count(); ++c) {
            TCellObj* cell = row->Items(c);
            if (cell == nullptr || cell->IsDummy())
                continue;
            if (cell->SpecWd > 0 && !cell->PercentWd)
                HasAbsCellWidth = true;
            const int k = cell->ColSpan;
            // Checked before inserting, so a huge COLSPAN costs nothing.
            if (row->Count() + (k - 1) > MaxTableColumns)
                throw EProcessError(TooManyColumnsMessage);
            const int rowSpan = cell->RowSpan;
            for (int i = 1; i < k; ++i)
                row->Insert(c + i, rowSpan < 2 ? nullptr : std::make_unique<TCellObj>(0, rowSpan));
        }
    }
}

void ThtmlTable::ExpandRowSpans()
{
    const int rowCount = Rows.Count();
    for (int c = 0; c < MaxTableColumns; ++c) {
        bool anyRow = false;
        for (int r = 0; r < rowCount; ++r) {
            TCellList& row = *Rows[r];
            if (c >= row.Count())
                continue;
            anyRow = true;
            TCellObj* cell = row.Items(c);
            if (cell == nullptr || cell->RowSpan < 2)
                continue;
            cell->RowSpan = std::min(cell->RowSpan, rowCount - r);
            for (int k = 1; k < cell->RowSpan; ++k) {
                TCellList& below = *Rows[r + k];
                if (below.Count() + 1 > MaxTableColumns)
                    throw EProcessError(TooManyColumnsMessage);
                below.Insert(std::min(c, below.Count()), std::make_unique<TCellObj>(0, 0));
            }
        }
        if (!anyRow)
            break;
    }
}

void ThtmlTable::MeasureCells()
{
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
    if (IsTopLevel())
        ++MeasurePass;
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
    const int extra = 2 * CellPadding + CellSpacing;
    for (const TPlacedCell& placed : cells_) {
        const TCellObj& cell = *placed.Obj;
        cells.push_back({placed.Col, std::max(cell.ColSpan, 1), cell.min_ + extra, cell.max_ + extra, cell.min_,
                         cell.SpecWd, cell.PercentWd});
    }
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
    minWidth = 0;
    maxWidth = 0;
    if (!Prepare())
        return;
    const TColumnMeasures columns = MeasureColumns(PercentWidth ? 0 : SpecWidth);
    long long min = columns.SumMin() + CellSpacing;
    long long max = columns.SumMax() + CellSpacing;
    if (SpecWidth > 0 && !PercentWidth) {
        min = std::max<long long>(min, SpecWidth);
        max = std::max<long long>(max, SpecWidth);
    }
    const int caption = CaptionMin();
    minWidth = int(std::clamp<long long>(std::max<long long>(caption, min), 0, INT32_MAX / 4));
    maxWidth = int(std::clamp<long long>(std::max<long long>(caption, max), 0, INT32_MAX / 4));
}

void ThtmlTable::RefreshFonts()
{
    for (const auto& row : Rows)
        for (int c = 0; c < row->Count(); ++c)
            if (TCellObj* cell = row->Items(c); cell != nullptr && !cell->IsDummy())
                cell->Cell()->RefreshFonts();
    captionCell_->Cell()->RefreshFonts();
}

} // namespace morvel::htmlview

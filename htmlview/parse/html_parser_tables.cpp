// Tables: rows, cells and the caption, with the text between cells going
// into the cell that holds the table.
#include "htmlview/parse/html_parser.h"

#include "htmlview/layout/document.h"
#include "htmlview/layout/section.h"
#include "htmlview/layout/table.h"
#include "crypto/scope_exit.h"

namespace morvel::htmlview {

namespace {

// VALIGN "baseline" counts as top; a missing or unknown value keeps current.
int VAlignOf(const TAttributeList& attributes, int current)
{
    const TAttribute* valign = attributes.FindAttribute(VAlignSy);
    if (valign == nullptr)
        return current;
    const std::string value = AsciiLower(valign->AttrText);
    if (value == "top" || value == "baseline")
        return vaTop;
    if (value == "middle")
        return vaMiddle;
    if (value == "bottom")
        return vaBottom;
    return current;
}

} // namespace

void TPageParser::ParseTable(int level)
{
    ++depth_;
    // The scope guard lowers depth_ again on every way out of the parse.
    const TScopeExit depth([this] { --depth_; });
    if (inLink_)
        EndLink();
    const size_t fontDepth = fontStack_.size();
    TCell* const enclosing = cell_;
    const int savedJustify = justify_;
    const int savedStyleBase = styleBase_;
    const size_t savedOpenStyles = openStyles_.size();
    const size_t savedStyleFloor = styleFloor_;
    const size_t savedFontFloor = fontFloor_;
    const bool savedNoBreak = noBreak_;
    // However the parse leaves, the current cell is one that lives on, and
    // end tags inside the table close nothing that was open around it.
    const TScopeExit restoreCell([this, enclosing, savedFontFloor, savedStyleFloor] {
        cell_ = enclosing;
        fontFloor_ = savedFontFloor;
        styleFloor_ = savedStyleFloor;
    });
    // Setting the floors to the current depths stops an unmatched end tag inside the table from
    // popping fonts or styles opened outside it.
    fontFloor_ = fontDepth;
    styleFloor_ = savedOpenStyles;

    auto table = std::make_unique<ThtmlTable>(doc_, level, enclosing, justify_, Attributes);
    std::unique_ptr<TCellList> row;
    std::unique_ptr<TCellObj> cell;
    // Zero means the row gave no ALIGN; the cell then picks its own default.
    int rowJustify = 0;
    int rowVAlign = vaMiddle;
    // ParseBlock returns at any of these, and the loop below handles that token without reading
    // past it.
    const TSymSet tableStops{Sy::TableEnd, Sy::TR,    Sy::TREnd,   Sy::TD,        Sy::TDEnd,
                             Sy::TH,       Sy::THEnd, Sy::Caption, Sy::CaptionEnd};

    // The current section goes to the current cell; an open table cell
    // joins its row. Text between cells goes to the enclosing cell, which
    // stays the enclosing cell's own.
    const auto finishCell = [&] {
        CloseSection();
        if (cell) {
            // A cell before any TR gets an implicit row.
            if (!row)
                row = std::make_unique<TCellList>();
            row->Add(std::move(cell));
        }
        cell_ = enclosing;
    };

    Next();
    while (Sym != Sy::Eof && Sym != Sy::TableEnd) {
        switch (Sym) {
        case Sy::TR:
            if (inLink_)
                EndLink();
            finishCell();
            table->AddRow(std::move(row));
            row = std::make_unique<TCellList>(Attributes);
            rowJustify = AlignOf(Attributes, 0);
            rowVAlign = VAlignOf(Attributes, vaMiddle);
            Next();
            break;
        case Sy::TD:
        case Sy::TH: {
            const bool header = Sym == Sy::TH;
            PopFontsTo(fontDepth);
            // A header cell's base style gains bold and a data cell's loses it; open style tags
            // are cut back to those open at the table.
            RestoreStyle(header ? savedStyleBase | fsBold : savedStyleBase & ~fsBold, savedOpenStyles);
            // NOWRAP counts only when the cell gives no WIDTH.
            SetNoBreak(Attributes.FindAttribute(NoWrapSy) != nullptr && Attributes.FindAttribute(WidthSy) == nullptr);
            finishCell();
            if (!row)
                row = std::make_unique<TCellList>();
            // The cell's ALIGN wins, then the row's, then the default: TH centred (2), TD left
            // (1). With TR ALIGN=right and a plain TD, the cell justifies 3.
            int justify = AlignOf(Attributes, rowJustify);
            if (justify == 0)
                justify = header ? 2 : 1;
            cell = std::make_unique<TCellObj>(doc_, Attributes, VAlignOf(Attributes, rowVAlign));
            cell_ = cell->Cell();
            justify_ = justify;
            SkipWhiteSpace();
            Next();
            blockJustOpened_ = true;
            // Cell content parses at level 0 and stops at the next table token.
            ParseBlock(0, tableStops);
            break;
        }
        case Sy::TDEnd:
        case Sy::THEnd:
            finishCell();
            Next();
            break;
        case Sy::TREnd:
            if (inLink_)
                EndLink();
            finishCell();
            table->AddRow(std::move(row));
            Next();
            break;
        case Sy::Caption: {
            PopFontsTo(fontDepth);
            RestoreStyle(savedStyleBase, savedOpenStyles);
            SetNoBreak(false);
            finishCell();
            // Only ALIGN=bottom moves the caption below the table.
            if (const TAttribute* align = Attributes.FindAttribute(AlignSy);
                align != nullptr && AsciiLower(align->AttrText) == "bottom")
                table->CaptionOnTop = false;
            cell_ = table->CaptionCell().Cell();
            justify_ = 2;
            Next();
            ParseBlock(0, tableStops);
            PopFontsTo(fontDepth);
            CloseSection();
            cell_ = enclosing;
            // /CAPTION is passed here; any other stop token is left for the loop.
            if (Sym == Sy::CaptionEnd)
                Next();
            break;
        }
        case Sy::CaptionEnd:
            Next();
            break;
        default:
            // Tokens outside any cell go to cell_, which is the enclosing cell here, at the
            // table's own level.
            ParseBlock(level, tableStops);
            PopFontsTo(fontDepth);
            break;
        }
    }
    PopFontsTo(fontDepth);
    finishCell();
    table->AddRow(std::move(row));
    justify_ = savedJustify;
    RestoreStyle(savedStyleBase, savedOpenStyles);
    SetNoBreak(savedNoBreak);
    cell_ = enclosing;
    // The whole table joins the enclosing cell only after its last row is added.
    cell_->AddSection(std::move(table));
    blockJustOpened_ = false;
    // Passes /TABLE; at the end of the text there is nothing left to pass.
    Next();
}

} // namespace morvel::htmlview

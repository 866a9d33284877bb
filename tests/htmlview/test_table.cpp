// Tables laid out, drawn and hit-tested in a document with fixed metrics:
// every character 8 pixels wide, every line 16 high.
#include "htmlview/layout/table.h"

#include "htmlview/forms/form.h"
#include "htmlview/widget/qt_canvas.h"

#include "test_table_host.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <set>

using namespace morvel::htmlview;
using namespace morvel::htmlview::table_test;

namespace {

// Builds a table as the parser does.
class TTableBuilder {
public:
    // The table is built with its master cell, which is the document when none is given. The
    // builder keeps the table until Finish, so Table() can reach it, for example to fill its
    // caption, before it is placed.
    TTableBuilder(TSectionList& document, const TAttributeList& attributes, TCell* master = nullptr)
        : document_(document), master_(master != nullptr ? master : &document),
          table_(std::make_unique<ThtmlTable>(&document, 0, master_, 1, attributes))
    {}

    TTableBuilder& Row(const TAttributeList& attributes = TAttributeList())
    {
        // The row in progress is closed before a new one starts, so rows reach the table in call
        // order. The attributes go to the new row.
        EndRow();
        row_ = std::make_unique<TCellList>(attributes);
        return *this;
    }
    // A cell holding one section per line of text.
    TCellObj* Cell(std::initializer_list<std::string> lines, const TAttributeList& attributes = TAttributeList(),
                   int vAlign = vaTop)
    {
        // A cell added before any Row() opens a row with no attributes.
        if (!row_)
            Row();
        auto cell = std::make_unique<TCellObj>(&document_, attributes, vAlign);
        // Each string becomes its own text section in the cell. {"a", "a"} makes two lines, and an
        // empty list leaves the cell with no sections.
        for (const std::string& line : lines)
            AddText(*cell->Cell(), document_, line);
        // The pointer stays valid after the move because the row now owns the cell. Tests use it
        // to inspect the cell after layout.
        TCellObj* made = cell.get();
        row_->Add(std::move(cell));
        return made;
    }
    ThtmlTable* Table() const { return table_.get(); }
    // Adds the table to the cell it was made for.
    ThtmlTable* Finish()
    {
        // The last row only reaches the table here, so cells added after the final Row() still
        // count.
        EndRow();
        ThtmlTable* table = table_.get();
        // Ownership moves to the master cell, and from here on Table() returns null.
        master_->AddSection(std::move(table_));
        return table;
    }

private:
    void EndRow()
    {
        if (row_)
            table_->AddRow(std::move(row_));
    }

    TSectionList& document_;
    TCell* master_;
    std::unique_ptr<ThtmlTable> table_;
    std::unique_ptr<TCellList> row_;
};

// Lays out the whole document at the given width and returns its height. The maximum width it
// reports is thrown away.
int LayOut(TSectionList& document, int width)
{
    int maxWidth = 0;
    return document.LayOut(width, maxWidth);
}

} // namespace

TEST(Table, AttributesAreClamped)
{
    struct Case {
        const char* Why;
        TAttributeList Attributes;
        int Padding, Spacing, HSpace, VSpace;
    };
    // clang-format off
    const Case cases[] = {
        {"defaults", Attrs({}), 1, 2, 5, 0},
        {"CELLPADDING=99 is 50", Attrs({{CellPaddingSy, "99"}}), 50, 2, 5, 0},
        {"CELLSPACING=99 is 40", Attrs({{CellSpacingSy, "99"}}), 1, 40, 5, 0},
        {"a border adds 2 to the spacing", Attrs({{BorderSy, "1"}, {CellSpacingSy, "0"}}), 1, 2, 5, 0},
        {"BORDER=0 is no border", Attrs({{BorderSy, "0"}, {CellSpacingSy, "0"}}), 1, 0, 5, 0},
        {"negative padding and spacing are ignored", Attrs({{CellPaddingSy, "-3"}, {CellSpacingSy, "-1"}}), 1, 2, 5, 0},
        {"HSPACE=-60 is 40", Attrs({{HSpaceSy, "-60"}}), 1, 2, 40, 0},
        {"VSPACE=500 is 200", Attrs({{VSpaceSy, "500"}}), 1, 2, 5, 200},
    };
    // clang-format on
    TFixedHost host;
    TSectionList document(host);
    // Each table is built only to read what its constructor made of the attributes. With BORDER=1
    // and CELLSPACING=0 the spacing still comes out as 2, because the border adds 2. HSPACE=-60
    // comes out as 40, not -60 or 0.
    for (const Case& c : cases) {
        const ThtmlTable table(&document, 0, &document, 1, c.Attributes);
        EXPECT_EQ(table.CellPadding, c.Padding) << c.Why;
        EXPECT_EQ(table.CellSpacing, c.Spacing) << c.Why;
        EXPECT_EQ(table.HSpace, c.HSpace) << c.Why;
        EXPECT_EQ(table.VSpace, c.VSpace) << c.Why;
    }

    // The fourth constructor argument is the justification the table starts from. ALIGN=right
    // gives 3 and a floating table, and Center in any case gives 2 without floating. An
    // unrecognised value such as middle leaves the starting 3.
    const ThtmlTable right(&document, 0, &document, 1, Attrs({{AlignSy, "right"}}));
    EXPECT_EQ(right.Justify, 3);
    EXPECT_TRUE(right.Float);
    const ThtmlTable centre(&document, 0, &document, 3, Attrs({{AlignSy, "Center"}}));
    EXPECT_EQ(centre.Justify, 2);
    EXPECT_FALSE(centre.Float);
    const ThtmlTable inherited(&document, 0, &document, 3, Attrs({{AlignSy, "middle"}}));
    EXPECT_EQ(inherited.Justify, 3);

    // HEIGHT in percent only for a table directly in the document.
    const ThtmlTable top(&document, 0, &document, 1, Attrs({{HeightSy, "50%"}, {WidthSy, "40%"}}));
    // Percentages are kept scaled by ten: 50% becomes 500 and 40% becomes 400.
    EXPECT_TRUE(top.PercentHeight);
    EXPECT_EQ(top.SpecHeight, 500);
    EXPECT_TRUE(top.PercentWidth);
    EXPECT_EQ(top.SpecWidth, 400);
    TCell cell(&document);
    const ThtmlTable nested(&document, 0, &cell, 1, Attrs({{HeightSy, "50%"}}));
    // Inside a cell the percent height is not kept, and 50% becomes a plain 50.
    EXPECT_FALSE(nested.PercentHeight);
    EXPECT_EQ(nested.SpecHeight, 50);
}

TEST(Table, CellAttributes)
{
    TFixedHost host;
    TSectionList document(host);
    const TCellObj cell(
        &document,
        Attrs({{ColSpanSy, "3"}, {RowSpanSy, "0"}, {WidthSy, "30%"}, {HeightSy, "40"}, {BGColorSy, "#102030"}}),
        vaMiddle);
    // ROWSPAN=0 becomes 1. WIDTH 30% is stored as 300 with PercentWd set. BGCOLOR reaches the
    // inner cell with its bytes reversed into the red-in-low-byte layout: #102030 becomes 0x302010
    // plus PaletteRelative.
    EXPECT_EQ(cell.ColSpan, 3);
    EXPECT_EQ(cell.RowSpan, 1);
    EXPECT_TRUE(cell.PercentWd);
    EXPECT_EQ(cell.SpecWd, 300);
    EXPECT_EQ(cell.SpecHt, 40);
    EXPECT_EQ(cell.VAlign, vaMiddle);
    ASSERT_NE(cell.Cell(), nullptr);
    EXPECT_TRUE(cell.Cell()->BkGnd);
    EXPECT_EQ(cell.Cell()->BkColor, 0x302010u | PaletteRelative);

    const TCellObj over(&document, Attrs({{WidthSy, "150%"}, {ColSpanSy, "2000000000"}}), vaTop);
    // A width over 100% is dropped to 0, not capped at 100%.
    EXPECT_EQ(over.SpecWd, 0);
    EXPECT_EQ(over.ColSpan, MaxColSpan); // capped before anything is expanded
}

TEST(Table, ColSpanMakesTheLongestRowWider)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    // The first row has a plain cell and then a cell spanning three, so it is 1 + 3 = 4 columns
    // wide; the second row has two cells.
    builder.Row().Cell({"a"});
    builder.Cell({"b"}, Attrs({{ColSpanSy, "3"}}));
    builder.Row().Cell({"c"});
    builder.Cell({"d"});
    ThtmlTable* table = builder.Finish();
    LayOut(document, 600);
    EXPECT_EQ(table->NumCols, 4);
    EXPECT_EQ(table->Rows[0]->Count(), 4);
    // After layout the span is filled out with null entries in its row, which brings the row's
    // Count to 4.
    EXPECT_EQ(table->Rows[0]->Items(2), nullptr); // placeholders
    EXPECT_EQ(table->Widths.size(), 4u);
}

TEST(Table, RowSpanIsCutToTheRowsThatRemain)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    builder.Row().Cell({"a"});
    // ROWSPAN=5 starts in the first of three rows, so it can cover only those three.
    TCellObj* tall = builder.Cell({"b"}, Attrs({{RowSpanSy, "5"}}));
    builder.Row().Cell({"c"});
    builder.Row().Cell({"d"});
    ThtmlTable* table = builder.Finish();
    LayOut(document, 600);
    EXPECT_EQ(tall->RowSpan, 3);
    EXPECT_EQ(table->NumCols, 2);
    for (int r = 1; r < 3; ++r) {
        ASSERT_EQ(table->Rows[r]->Count(), 2) << r;
        ASSERT_NE(table->Rows[r]->Items(1), nullptr);
        // Rows two and three each hold a dummy in column 1 that stands in for the spanning cell.
        EXPECT_TRUE(table->Rows[r]->Items(1)->IsDummy());
    }
    EXPECT_EQ(tall->Ht, table->Rows[0]->RowHeight + table->Rows[1]->RowHeight + table->Rows[2]->RowHeight);
}

TEST(Table, ColSpanAndRowSpanTogetherFillABlock)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    // The first cell covers columns 0 and 1 of rows 0 and 1. With "b" beside it the first row is 3
    // columns wide, and "c" must land in column 2 of the second row.
    builder.Row().Cell({"a"}, Attrs({{ColSpanSy, "2"}, {RowSpanSy, "2"}}));
    builder.Cell({"b"});
    builder.Row().Cell({"c"});
    ThtmlTable* table = builder.Finish();
    LayOut(document, 600);
    EXPECT_EQ(table->NumCols, 3);
    // The second row: two dummies for the block, then "c".
    ASSERT_EQ(table->Rows[1]->Count(), 3);
    EXPECT_TRUE(table->Rows[1]->Items(0)->IsDummy());
    EXPECT_TRUE(table->Rows[1]->Items(1)->IsDummy());
    EXPECT_FALSE(table->Rows[1]->Items(2)->IsDummy());
}

// Tables of any width show every cell: the columns go in bands of what the
// page holds, each band below the one before, and spans are cut to keep the
// grid within its bound instead of dropping the table.
TEST(Table, WideTablesShowEveryCellInBandsThePageHolds)
{
    struct Case {
        const char* Why;
        int Rows;
        int FirstCells; // in the first row
        int Cells;      // in each other row; every cell holds its own 3-character word
        std::string ColSpan;
        std::string RowSpan;
        int Columns; // -1: as the cut spans leave them
        int Bands;   // at least, in the first row
    };
    // A column of "nnn" is 3 x 8 + 2 + 2 = 28 wide: 214 fit in 6000 pixels.
    const Case cases[] = {
        {"201 cells", 1, 201, 0, "", "", 201, 1},
        {"a span far beyond what is taken", 1, 1, 0, "2000000000", "", MaxColSpan, 1},
        {"spans that make the row wider", 1, 2, 0, "200", "", 201, 1},
        {"more columns than one band holds", 2, 500, 500, "", "", 500, 3},
        {"spans cut to the grid's bound", 1200, 1, 1, "1000", "", 1000, 1},
        {"row spans push the rows below to the right", 3, 500, 500, "", "65534", 1000, 3},
        {"row spans cut to the grid's bound", 1100, 1000, 1, "", "65534", -1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        TFixedHost host;
        TSectionList document(host);
        // Text before and after the table lets the section count show that the table was kept
        // whatever its size.
        AddText(document, document, "before");
        TTableBuilder builder(document, Attrs({}));
        std::vector<std::string> words;
        const auto cellsIn = [&c](int r) { return r == 0 ? c.FirstCells : c.Cells; };
        for (int r = 0; r < c.Rows; ++r) {
            builder.Row();
            for (int i = 0; i < cellsIn(r); ++i) {
                // Words run from 100 to 999, so each is three characters (24 pixels) and they
                // repeat after 900 cells. Only the last word is searched for.
                words.push_back(std::to_string(100 + words.size() % 900));
                // Only a row's first cell takes COLSPAN, and only first-row cells take ROWSPAN.
                // Every case sets at most one of the two.
                const bool colSpan = i == 0 && !c.ColSpan.empty();
                const bool rowSpan = r == 0 && !c.RowSpan.empty();
                builder.Cell({words.back()}, colSpan   ? Attrs({{ColSpanSy, c.ColSpan}})
                                             : rowSpan ? Attrs({{RowSpanSy, c.RowSpan}})
                                                       : TAttributeList());
            }
        }
        ThtmlTable* table = builder.Finish();
        AddText(document, document, "after");
        LayOut(document, 600);
        EXPECT_TRUE(host.Errors.empty());
        ASSERT_EQ(document.Count(), 3); // nothing dropped
        if (c.Columns >= 0) {
            EXPECT_EQ(table->NumCols, c.Columns);
        }
        long long places = 0;
        for (const auto& row : table->Rows)
            places += row->Count();
        // The grid may hold MaxTableGridCells places, but never fewer than one per real cell, so
        // every word keeps a place.
        EXPECT_LE(places, std::max<long long>(MaxTableGridCells, words.size()));
        EXPECT_LE(table->TableWidth, MaxTableBandWidth);

        QImage image(8, 8, QImage::Format_RGB32);
        QPainter painter(&image);
        TQtCanvas canvas(painter);
        // The clip is a band wide and 2^30 pixels tall, so no part of the table falls outside it.
        // The 8x8 image only gives the painter a target.
        document.Draw(canvas, QRect(0, 0, MaxTableBandWidth, 1 << 30), MaxTableBandWidth, 0);
        // Every cell's word is where the page can show it, and a hit there
        // finds that cell.
        std::set<int> bandTops;
        // "before" takes positions 0 to 5. Each cell's word then takes the next three, in row
        // order.
        int pos = 6;
        for (int r = 0; r < c.Rows; ++r)
            for (int i = 0; i < cellsIn(r); ++i, pos += 3) {
                int x = 0, y = 0;
                ASSERT_TRUE(table->CharPosToPoint(pos, x, y)) << pos;
                EXPECT_GE(x, 0);
                EXPECT_LT(x + 3 * CharWidth, MaxTableBandWidth) << pos;
                bool inText = false;
                TCell* cell = nullptr;
                int lineHeight = 0, lineTop = 0, charX = 0;
                // A point one pixel right and two down of where the word was drawn must map back
                // to the same position, so drawing and hit-testing agree.
                EXPECT_EQ(document.CharPosAtPoint(x + 1, y + 2, inText, cell, lineHeight, lineTop, charX), pos);
                if (r == 0)
                    bandTops.insert(y);
            }
        EXPECT_GE(int(bandTops.size()), c.Bands);
        // The last word lies at the very end of the table, so finding it from position 0 shows the
        // search reaches every band.
        EXPECT_GE(table->SearchText(0, words.back(), true), 0);
    }
}

TEST(Table, AWideTableInACellLeavesItsNeighboursOnThePage)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder outer(document, Attrs({}));
    // The first outer cell holds a one-row table of 500 cells, and the second outer cell holds
    // "zzz".
    TCellObj* holder = outer.Row().Cell({});
    TTableBuilder inner(document, Attrs({}), holder->Cell());
    inner.Row();
    for (int i = 0; i < 500; ++i)
        inner.Cell({std::to_string(100 + i % 900)});
    ThtmlTable* nested = inner.Finish();
    outer.Cell({"zzz"});
    ThtmlTable* table = outer.Finish();
    LayOut(document, 600);
    // The nested table asks for a band, not for its 500 columns side by side.
    int minWidth = 0, maxWidth = 0;
    nested->MeasureMinMax(minWidth, maxWidth);
    // Both the minimum and the maximum of the nested table are exactly one band wide.
    EXPECT_EQ(minWidth, MaxTableBandWidth);
    EXPECT_EQ(maxWidth, MaxTableBandWidth);
    // The holding cell adds only its padding and spacing.
    EXPECT_LE(table->TableWidth, MaxTableBandWidth + 10);
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    document.Draw(canvas, QRect(0, 0, 2 * MaxTableBandWidth, 1 << 20), 2 * MaxTableBandWidth, 0);
    int x = 0, y = 0;
    ASSERT_TRUE(table->CharPosToPoint(500 * 3, x, y)); // "zzz", after every word of the nested table
    // "zzz" must still lie within one band of the page, not past 500 nested columns.
    EXPECT_LT(x + 3 * CharWidth, MaxTableBandWidth);
}

TEST(Table, PercentWidthOfTheColumn)
{
    TFixedHost host;
    TSectionList document(host);
    // Both tables ask for half of the 600-pixel page. The first has two one-letter cells; the
    // second has one cell of 42 characters, 336 pixels, which is more than half.
    TTableBuilder narrow(document, Attrs({{WidthSy, "50%"}}));
    narrow.Row().Cell({"x"});
    narrow.Cell({"y"});
    ThtmlTable* table = narrow.Finish();
    TTableBuilder wide(document, Attrs({{WidthSy, "50%"}}));
    wide.Row().Cell({std::string(42, 'w')});
    ThtmlTable* wider = wide.Finish();
    LayOut(document, 600);
    // 300 less the spacing for the columns, the spacing again around them.
    EXPECT_EQ(table->Widths[0] + table->Widths[1], 298);
    EXPECT_EQ(table->TableWidth, 300);
    // Unless the cells' minima need more.
    EXPECT_EQ(wider->TableWidth, 42 * CharWidth + 2 + 2 + 2);
}

TEST(Table, PixelWidthsAndMinMax)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    builder.Row().Cell({"aaa"}, Attrs({{WidthSy, "100"}}));
    builder.Cell({"bb bb"});
    ThtmlTable* table = builder.Finish();
    int min = 0;
    int max = 0;
    // MeasureMinMax works before any layout. HasAbsCellWidth is set because a cell gave WIDTH in
    // pixels.
    table->MeasureMinMax(min, max);
    EXPECT_TRUE(table->HasAbsCellWidth);
    // Column 1: WIDTH 100 + 2 x 1 + 2; column 2: "bb" or "bb bb" + 4; spacing 2.
    EXPECT_EQ(min, 104 + 20 + 2);
    EXPECT_EQ(max, 104 + 44 + 2);
    LayOut(document, 600);
    // At 600 there is room for the maximum, so each column gets its maximum width: 104 and 44.
    EXPECT_EQ(table->Widths, (std::vector<int>{104, 44}));

    // A table WIDTH in pixels raises both.
    TTableBuilder fixed(document, Attrs({{WidthSy, "400"}}));
    fixed.Row().Cell({"a"});
    ThtmlTable* fixedTable = fixed.Finish();
    // min and max are reused from the first table. WIDTH=400 raises both well past what one letter
    // needs.
    fixedTable->MeasureMinMax(min, max);
    EXPECT_EQ(min, 400);
    EXPECT_EQ(max, 400);
}

TEST(Table, RowSpanNeedIsSharedByItsRows)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    TCellObj* tall = builder.Row().Cell({"a", "a", "a", "a", "a"}, Attrs({{RowSpanSy, "2"}}));
    builder.Cell({"b"});
    builder.Row().Cell({"c"});
    ThtmlTable* table = builder.Finish();
    LayOut(document, 600);
    // Each row needs 16 + 2 x 1 + 2 = 20; the spanned cell 80 + 4: the
    // shortfall of 44 goes half to each.
    EXPECT_EQ(table->Rows[0]->RowHeight, 42);
    EXPECT_EQ(table->Rows[1]->RowHeight, 42);
    EXPECT_EQ(tall->Ht, 84);
    // The section is the two shared rows plus 2.
    EXPECT_EQ(table->SectionHeight, 84 + 2);

    // An odd shortfall leaves the remainder to the last row.
    TFixedHost host2;
    TSectionList document2(host2);
    TTableBuilder odd(document2, Attrs({}));
    odd.Row().Cell({"a", "a", "a", "a", "a"}, Attrs({{RowSpanSy, "3"}}));
    odd.Cell({"b"});
    odd.Row().Cell({"c"});
    odd.Row().Cell({"d"});
    ThtmlTable* oddTable = odd.Finish();
    LayOut(document2, 600);
    // 84 - 60 = 24 in three shares of 8.
    EXPECT_EQ(oddTable->Rows[0]->RowHeight, 28);
    // Here 24 divides by three, so the last row gets the same 28 as the first.
    EXPECT_EQ(oddTable->Rows[2]->RowHeight, 28);
}

TEST(Table, CellHeightRaisesTheRow)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    builder.Row().Cell({"a"}, Attrs({{HeightSy, "50"}}));
    ThtmlTable* table = builder.Finish();
    LayOut(document, 600);
    // HEIGHT=50 is more than the one line of text needs, and the row comes to 50 + 2.
    EXPECT_EQ(table->Rows[0]->RowHeight, 50 + 2);
}

TEST(Table, VAlignPlacesTheContent)
{
    TFixedHost host;
    TSectionList document(host);
    // The line above moves the table down by FontHeight, so document coordinates of cell content
    // include that offset.
    AddText(document, document, "above");
    TTableBuilder builder(document, Attrs({}));
    TCellObj* top = builder.Row().Cell({"t"}, TAttributeList(), vaTop);
    TCellObj* middle = builder.Cell({"m"}, TAttributeList(), vaMiddle);
    TCellObj* bottom = builder.Cell({"b"}, TAttributeList(), vaBottom);
    builder.Cell({"x", "x", "x"});
    ThtmlTable* table = builder.Finish();
    LayOut(document, 600);
    // Row: 48 + 4; room above the one-line cells: 52 - 16 - 4 = 32.
    EXPECT_EQ(table->Rows[0]->RowHeight, 52);
    // Top gets no indent, middle gets half the 32 pixels of room, and bottom gets all of it.
    EXPECT_EQ(top->YIndent, 0);
    EXPECT_EQ(middle->YIndent, 16);
    EXPECT_EQ(bottom->YIndent, 32);
    // The content sits there in document coordinates.
    const int contentTop = FontHeight + 2 + 1;
    EXPECT_EQ(top->Cell()->Items(0)->YValue, contentTop);
    EXPECT_EQ(middle->Cell()->Items(0)->YValue, contentTop + 16);
    EXPECT_EQ(bottom->Cell()->Items(0)->YValue, contentTop + 32);
}

TEST(Table, NestedContentMovesWithItsCell)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    builder.Row().Cell({"x", "x", "x", "x"});
    // The middle cell holds a nested table. That table's only cell holds a text section carrying a
    // form control, so centring the middle cell must move everything inside it.
    TCellObj* middle = builder.Cell({}, TAttributeList(), vaMiddle);
    TTableBuilder inner(document, Attrs({}), middle->Cell());
    TCellObj* innerCell = inner.Row().Cell({});
    ThtmlForm* form = nullptr;
    TFormControlObj* edit = CreateFormControl(&document, form, feInput, Attrs({}));
    auto section = TextSection(document, "n");
    // The control is attached to the section before the section joins the inner cell, so it
    // belongs to that cell's line.
    section->AddFormControl(edit, TAttributeList(), false, 1, innerCell->Cell());
    innerCell->Cell()->AddSection(std::move(section));
    ThtmlTable* nested = inner.Finish();
    builder.Finish();
    LayOut(document, 600);
    // Outer row 64 + 4; the nested table is 20 + 4 + 2 high, so the middle
    // cell's content starts (68 - 26 - 4) / 2 = 19 lower.
    EXPECT_EQ(middle->YIndent, 19);
    // The nested table sits at the outer cell's content top of 3 plus the 19 of centring, and its
    // text is 3 further down.
    EXPECT_EQ(nested->YValue, 3 + 19);
    TSectionBase* text = innerCell->Cell()->Items(0);
    EXPECT_EQ(text->YValue, nested->YValue + 3);
    EXPECT_EQ(edit->YValue, text->YValue); // the control's line moved too
}

TEST(Table, TableHeightStretchesTheRows)
{
    TFixedHost host;
    // A client area 400 high is what HEIGHT=50% takes its share of. The sum 400 - 2 - 3 = 395
    // gives MulDiv(395, 500, 1000) = 197.5, which rounds up to 198.
    host.Client = 400;
    TSectionList document(host);
    TTableBuilder pixels(document, Attrs({{HeightSy, "201"}}));
    pixels.Row().Cell({"a"});
    pixels.Row().Cell({"b"});
    ThtmlTable* pixelTable = pixels.Finish();
    TTableBuilder percent(document, Attrs({{HeightSy, "50%"}}));
    percent.Row().Cell({"a"});
    percent.Row().Cell({"b"});
    ThtmlTable* percentTable = percent.Finish();
    LayOut(document, 600);
    // Rows of 20 each; 161 more, the remainder to the last.
    EXPECT_EQ(pixelTable->Rows[0]->RowHeight, 100);
    // The extra 161 splits into 80 and 81, giving rows of 100 and 101.
    EXPECT_EQ(pixelTable->Rows[1]->RowHeight, 101);
    // MulDiv(400 - 2 - 3, 500, 1000) = 198.
    EXPECT_EQ(percentTable->Rows[0]->RowHeight + percentTable->Rows[1]->RowHeight, 198);
}

TEST(Table, ColoursAreInherited)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({{BGColorSy, "red"}}));
    builder.Row(Attrs({{BGColorSy, "blue"}}));
    TCellObj* own = builder.Cell({"a"}, Attrs({{BGColorSy, "lime"}}));
    TCellObj* fromRow = builder.Cell({"b"});
    builder.Row();
    TCellObj* fromTable = builder.Cell({"c"});
    TTableBuilder inner(document, Attrs({}), own->Cell());
    inner.Row().Cell({"i"});
    ThtmlTable* nested = inner.Finish();
    builder.Finish();
    LayOut(document, 600);
    // Colours hold red in the low byte, so blue is 0xFF0000 and red is 0x0000FF. A cell's own
    // BGCOLOR wins, then its row's, then the table's. A nested table with no BGCOLOR takes its
    // holding cell's colour.
    EXPECT_EQ(own->Cell()->BkColor, 0x00FF00u | PaletteRelative);
    EXPECT_EQ(fromRow->Cell()->BkColor, 0xFF0000u | PaletteRelative);
    EXPECT_EQ(fromTable->Cell()->BkColor, 0x0000FFu | PaletteRelative);
    EXPECT_TRUE(nested->BkGnd);
    EXPECT_EQ(nested->BkColor, 0x00FF00u | PaletteRelative);
}

TEST(Table, FloatingTableLetsTextFlowBeside)
{
    for (const char* align : {"left", "right"}) {
        TFixedHost host;
        TSectionList document(host);
        TTableBuilder builder(document, Attrs({{AlignSy, align}, {VSpaceSy, "10"}}));
        builder.Row().Cell({"x"});
        ThtmlTable* table = builder.Finish();
        AddText(document, document, "text");
        const int height = LayOut(document, 600);
        auto* text = static_cast<TSection*>(document.Items(1));
        // 8 + 2 + 2 wide, 2 more for the spacing; 16 + 4 + 2 high, VSPACE twice.
        EXPECT_EQ(table->TotalWidth, 14) << align;
        EXPECT_EQ(table->SectionHeight, 22 + 20) << align;
        EXPECT_EQ(table->DrawHeight, 42) << align;
        EXPECT_EQ(text->YValue, 0) << align; // the table takes no room in the flow
        EXPECT_EQ(height, 42) << align;      // but the document reaches below it
        ASSERT_FALSE(text->Lines.empty());
        if (std::string(align) == "left") {
            EXPECT_EQ(table->Indent, 0);
            // Text starts right of the table's 14 pixels, plus 5 (the default HSPACE) and 1 more.
            EXPECT_EQ(text->Lines[0].LineIndent, 14 + 5 + 1);
        } else {
            // A right float sits flush with the right edge at 600 - 14, and the text keeps the
            // left margin.
            EXPECT_EQ(table->Indent, 600 - 14);
            EXPECT_EQ(text->Lines[0].LineIndent, 0);
        }
    }
}

TEST(Table, CentredAndRightTables)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder centre(document, Attrs({{AlignSy, "center"}}));
    centre.Row().Cell({"x"});
    ThtmlTable* centred = centre.Finish();
    TTableBuilder caption(document, Attrs({}));
    caption.Row().Cell({"x"});
    ThtmlTable* captioned = caption.Table();
    // The caption is filled through the table the builder still holds, before Finish moves the
    // table into the document.
    AddText(*captioned->CaptionCell().Cell(), document, "longcaption");
    caption.Finish();
    LayOut(document, 600);
    // The table is 14 wide and is placed (600 - 14) / 2 = 293 in. With no caption its grid starts
    // at the same x.
    EXPECT_EQ(centred->Indent, (600 - 14) / 2);
    EXPECT_EQ(centred->TableX, centred->Indent);
    // The caption is wider than the grid: the grid is centred under it.
    EXPECT_EQ(captioned->TotalWidth, 11 * CharWidth);
    // "longcaption" is 11 characters, 88 pixels, so the 14-wide grid starts (88 - 14) / 2 = 37 in.
    EXPECT_EQ(captioned->TableX, (11 * CharWidth - 14) / 2);
    EXPECT_EQ(captioned->CaptionHeight, FontHeight);
}

TEST(Table, EmptyTablesDivideByNothing)
{
    TFixedHost host;
    TSectionList document(host);
    // These are three degenerate tables. One has no rows at all. One has an empty row and then an
    // empty cell. One has empty cells with no spacing or padding, whose only widths are
    // percentages. None of them may cause a layout error.
    TTableBuilder none(document, Attrs({{HeightSy, "100"}}));
    ThtmlTable* empty = none.Finish();
    TTableBuilder hollow(document, Attrs({{WidthSy, "50%"}, {HeightSy, "100"}}));
    hollow.Row();
    hollow.Row().Cell({});
    ThtmlTable* emptyCells = hollow.Finish();
    TTableBuilder zero(document, Attrs({{CellSpacingSy, "0"}, {CellPaddingSy, "0"}}));
    zero.Row().Cell({}, Attrs({{WidthSy, "10%"}}));
    zero.Cell({}, Attrs({{ColSpanSy, "2"}, {WidthSy, "50%"}}));
    ThtmlTable* zeroWidths = zero.Finish();
    LayOut(document, 600);
    EXPECT_EQ(empty->NumCols, 0);
    // A table with no columns still takes 2 pixels.
    EXPECT_EQ(empty->SectionHeight, 2);
    EXPECT_EQ(emptyCells->NumCols, 1);
    // HEIGHT=100 holds even when the only cell is empty.
    EXPECT_GE(emptyCells->SectionHeight, 100);
    // A cell spanning 2 after a single cell makes 3 columns.
    EXPECT_EQ(zeroWidths->NumCols, 3);
    EXPECT_TRUE(host.Errors.empty());
}

TEST(Table, NestedTablesCostLinearTime)
{
    // A chain of tables, each in the only cell of the one before.
    const auto layoutCost = [](int depth) {
        TFixedHost host;
        TSectionList document(host);
        TCell* cell = &document;
        std::vector<TTableBuilder> builders;
        builders.reserve(size_t(depth));
        for (int i = 0; i < depth; ++i) {
            builders.emplace_back(document, Attrs({}), cell);
            TCellObj* inner = builders.back().Row().Cell({"word"}, TAttributeList(), vaMiddle);
            cell = inner->Cell();
        }
        for (auto builder = builders.rbegin(); builder != builders.rend(); ++builder)
            builder->Finish();
        LayOut(document, 600);
        EXPECT_TRUE(host.Errors.empty());
        return host.WidthCalls + host.MetricCalls;
    };
    const long shallow = layoutCost(10);
    const long deep = layoutCost(30);
    // Three times as deep costs about three times as much, never 2^20 times.
    EXPECT_LT(deep, 4 * shallow);
}

TEST(Table, NestingIsBounded)
{
    TFixedHost host;
    TSectionList document(host);
    TCell* cell = &document;
    std::vector<TTableBuilder> builders;
    std::vector<TCellObj*> cells;
    builders.reserve(60);
    // Sixty levels is more than MaxCellNesting allows, and layout must report it exactly once.
    for (int i = 0; i < 60; ++i) {
        builders.emplace_back(document, Attrs({}), cell);
        cells.push_back(builders.back().Row().Cell({"w"}));
        cell = cells.back()->Cell();
    }
    for (auto builder = builders.rbegin(); builder != builders.rend(); ++builder)
        builder->Finish();
    LayOut(document, 600);
    ASSERT_EQ(host.Errors.size(), 1u);
    EXPECT_EQ(host.Errors[0], "Tables are nested too deeply");
    // The outer tables stay; the innermost that could not be measured went,
    // with everything inside it.
    EXPECT_EQ(document.Count(), 1);
    // The cell at depth MaxCellNesting - 3 keeps its word and its nested table, two sections. The
    // next one keeps only its word, because the table below it was removed.
    EXPECT_EQ(cells[size_t(MaxCellNesting) - 3]->Cell()->Count(), 2);
    EXPECT_EQ(cells[size_t(MaxCellNesting) - 2]->Cell()->Count(), 1);
}

TEST(Table, DrawsBackgroundsAndTheBorderRegion)
{
    TFixedHost host;
    TSectionList document(host);
    document.SetBackground(clWhite);
    // The border colour fills the spacing around and between cells, and the cell's BGCOLOR fills
    // its own box over the white page.
    TTableBuilder builder(document, Attrs({{BorderColorSy, "#FF0000"}, {CellSpacingSy, "4"}}));
    builder.Row().Cell({"x"}, Attrs({{BGColorSy, "#0000FF"}}));
    builder.Finish();
    LayOut(document, 200);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TQtCanvas qtCanvas(painter);
        document.Draw(qtCanvas, QRect(0, 0, 200, 100), 200, 0);
    }
    // Column 8 + 2 + 4 = 14 wide, grid 18 x 26; the cell from (4, 4) to (13, 21).
    EXPECT_EQ(image.pixelColor(8, 10), QColor(0, 0, 255));
    // (1, 1) lies in the outer spacing, (16, 10) right of the cell and (8, 24) below it, all in
    // border red. (20, 10) is past the 18-wide grid.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(16, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(8, 24), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 255, 255)); // outside the grid
}

TEST(Table, HitTestsGoToTheCellUnderThePoint)
{
    TFixedHost host;
    TSectionList document(host);
    TTableBuilder builder(document, Attrs({}));
    builder.Row().Cell({"aaa"});
    builder.Cell({"bbb"});
    ThtmlTable* table = builder.Table();
    // The caption is filled before Finish, through the table the builder still holds.
    AddText(*table->CaptionCell().Cell(), document, "cap bbb");
    builder.Finish();
    LayOut(document, 600);
    QImage image(600, 100, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        TQtCanvas qtCanvas(painter);
        document.Draw(qtCanvas, QRect(0, 0, 600, 100), 600, 0);
    }
    // Caption "cap bbb" (positions 0-6) on top, 16 high and 56 wide over a
    // 58-wide grid; cells 28 wide: "aaa" at 3, "bbb" at 6 + 3.
    EXPECT_EQ(table->TotalWidth, 58);
    bool inText = false;
    TCell* cell = nullptr;
    int lineHeight = 0, lineTop = 0, charX = 0;
    const int gridTop = FontHeight;
    // Second cell: content from x = 28 + 2 + 1 = 31.
    EXPECT_EQ(document.CharPosAtPoint(41, gridTop + 5, inText, cell, lineHeight, lineTop, charX), 7 + 3 + 1);
    EXPECT_TRUE(inText);
    EXPECT_EQ(cell, table->Rows[0]->Items(1)->Cell());
    cell = nullptr;
    // The spacing between the cells belongs to no cell.
    EXPECT_EQ(document.CharPosAtPoint(29, gridTop + 5, inText, cell, lineHeight, lineTop, charX), -1);
    // The caption band, within the table's width.
    cell = nullptr;
    // x = 9 falls in the caption's second character, position 1.
    EXPECT_EQ(document.CharPosAtPoint(1 + 8, 5, inText, cell, lineHeight, lineTop, charX), 1);
    EXPECT_EQ(cell, table->CaptionCell().Cell());

    // Search visits the caption first, and the place of what it finds is known.
    EXPECT_EQ(table->SearchText(0, "bbb", true), 4);
    EXPECT_EQ(table->SearchText(5, "bbb", true), 10);
    int x = 0, y = 0;
    EXPECT_TRUE(table->CharPosToPoint(4, x, y));
    // The table is at the top, so the caption's line is at y = 0. The grid's text starts 3 below
    // gridTop.
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(table->CharPosToPoint(10, x, y));
    EXPECT_EQ(y, gridTop + 3);
    char ch = 0;
    TSectionBase* section = nullptr;
    // Position 8 is the second 'a' of "aaa", which starts at 7 after the caption's seven
    // characters.
    EXPECT_TRUE(table->CharAtPos(8, ch, section));
    EXPECT_EQ(ch, 'a');

    // Copying a selection over everything: caption, then the cells.
    document.SelB = 0;
    document.SelE = 13;
    // Each part ends in CR LF, in the order caption, first cell, second cell.
    EXPECT_EQ(document.CopySelectedText(), "cap bbb\r\naaa\r\nbbb\r\n");
}

// List items: markers, indents, bullets and copying.
#include "fixed_metrics_host.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// One row of the marker table: the start number, the style letter and the marker text that should
// result.
struct TMarkerCase {
    int Number;
    char Style;
    const char* Expected;
};

// clang-format off
const TMarkerCase MarkerCases[] = {
    {1, 'A', "A."}, {26, 'A', "Z."}, {27, 'A', "Z."}, {100, 'a', "z."}, {3, 'a', "c."},
    {1, 'I', "I."}, {4, 'I', "IV."}, {19, 'i', "xix."}, {21, 'I', "XX."}, {500, 'i', "xx."},
    {0, 'A', "A."}, {-5, 'a', "a."}, {0, 'I', "I."}, {0, 'i', "i."},   // below 1: the first marker
    {0, '1', "0."}, {12, '1', "12."}, {7, 'x', "7."},
};
// clang-format on

class ListMarkers : public ::testing::TestWithParam<TMarkerCase> {};

// Reading the table: letters stop at Z or z (27 gives "Z.", 100 gives "z."), and roman numerals
// stop at XX (500 gives "xx."). Numbers below 1 give the first letter or numeral, style '1' prints
// the number itself, even 0, and an unknown style falls back to digits.
TEST_P(ListMarkers, FollowTheStyle)
{
    EXPECT_EQ(OrderedListMarker(GetParam().Number, GetParam().Style), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ListMarkers, ::testing::ValuesIn(MarkerCases));

// Lays out at 300 and draws onto a white 320 by 200 canvas shifted 10 to the right, so drawn x
// values are 10 plus the layout x.
struct TDrawnList {
    TTestDocument Test;
    std::vector<TSection*> Items;

    void Add(std::unique_ptr<TSection> item, const std::string& text)
    {
        item->AppendRun(MakeToken(text), false);
        Items.push_back(item.get());
        Test.Document.AddSection(std::move(item));
    }
    void Draw()
    {
        Test.LayOut(300);
        QImage canvas(320, 200, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        TQtCanvas qtCanvas(painter);
        Test.Document.Draw(qtCanvas, canvas.rect(), 300, 10);
    }
};

// Start 27 in style A clamps to "Z.", which is 2 characters or 12 pixels. Its right edge stays 5
// pixels left of the text at 35: 10 + 35 - 5 - 12 = 28. The marker is drawn on the text's
// baseline.
TEST(ListItems, OrderedMarkerEndsFivePixelsLeftOfTheText)
{
    TDrawnList list;
    list.Add(std::make_unique<TOListItem>(&list.Test.Document, 1, 27, 'A', TUrlTarget(), list.Test.Font()), "item");
    list.Draw();
    TSection& item = *list.Items[0];
    EXPECT_EQ(item.FirstLineX, 35);
    EXPECT_EQ(item.Lines[0].LineIndent, 35);
    ASSERT_EQ(list.Test.Host.Drawn.size(), 2u);
    EXPECT_EQ(list.Test.Host.Drawn[0].Text, "Z.");
    EXPECT_EQ(list.Test.Host.Drawn[0].X, 10 + 35 - 5 - 12);
    EXPECT_EQ(list.Test.Host.Drawn[0].Baseline, list.Test.Host.Drawn[1].Baseline);
    EXPECT_EQ(list.Test.Host.Drawn[1].X, 10 + 35);
}

// Thirty words wrap onto several lines, yet "XX." is drawn only once.
TEST(ListItems, MarkerOnlyBeforeTheFirstLine)
{
    TDrawnList list;
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "word ";
    list.Add(std::make_unique<TOListItem>(&list.Test.Document, 1, 21, 'I', TUrlTarget(), list.Test.Font()), text);
    list.Draw();
    int markers = 0;
    for (const TDrawnText& drawn : list.Test.Host.Drawn)
        markers += drawn.Text == "XX." ? 1 : 0;
    EXPECT_GT(list.Items[0]->Lines.size(), 1u);
    EXPECT_EQ(markers, 1);
}

// The indent is 35 per level: level 2 gets 70, and the definition item and the level-1 item get
// 35. A plain section that follows goes back to 0. Only the item texts appear among the drawn
// strings.
TEST(ListItems, LevelsIndentAndReturn)
{
    TDrawnList list;
    TTestDocument& test = list.Test;
    list.Add(std::make_unique<TUListItem>(&test.Document, 1, TUrlTarget(), test.Font()), "one");
    list.Add(std::make_unique<TUListItem>(&test.Document, 2, TUrlTarget(), test.Font()), "two");
    list.Add(std::make_unique<TDListItem>(&test.Document, 1, TUrlTarget(), test.Font()), "three");
    list.Add(test.Section(), "after");
    list.Draw();
    EXPECT_EQ(list.Items[0]->Lines[0].LineIndent, 35);
    EXPECT_EQ(list.Items[1]->Lines[0].LineIndent, 70);
    EXPECT_EQ(list.Items[2]->Lines[0].LineIndent, 35);
    EXPECT_EQ(list.Items[3]->Lines[0].LineIndent, 0);
    EXPECT_EQ(list.Items[2]->ListType, ltDefinition);
    for (const TDrawnText& drawn : test.Host.Drawn)
        EXPECT_TRUE(drawn.Text == "one" || drawn.Text == "two" || drawn.Text == "three" || drawn.Text == "after")
            << "no markers for unordered and definition items: " << drawn.Text;
}

// The item reads Document.ListIndent when it is built, so setting the small step only around the
// constructor gives Indent 15. Layout keeps that 15 after the step is put back.
TEST(ListItems, ItemOutsideAListUsesTheSmallStep)
{
    TDrawnList list;
    TTestDocument& test = list.Test;
    test.Document.ListIndent = SmallListIndentStep;
    auto item = std::make_unique<TUListItem>(&test.Document, 1, TUrlTarget(), test.Font());
    test.Document.ListIndent = ListIndentStep;
    EXPECT_EQ(item->Indent, 15);
    list.Add(std::move(item), "loose");
    list.Draw();
    EXPECT_EQ(list.Items[0]->Lines[0].LineIndent, 15);
}

TEST(ListItems, BulletIsFilledByLevelOnALightBackground)
{
    TDrawnList list;
    TTestDocument& test = list.Test;
    list.Add(std::make_unique<TUListItem>(&test.Document, 1, TUrlTarget(), test.Font()), "navy");
    list.Add(std::make_unique<TUListItem>(&test.Document, 2, TUrlTarget(), test.Font()), "maroon");
    auto plain = std::make_unique<TUListItem>(&test.Document, 2, TUrlTarget(), test.Font());
    plain->Plain = true;
    list.Add(std::move(plain), "none");
    // Drawn by hand rather than through Draw so that the canvas is only 60 high.
    test.LayOut(300);
    QImage canvas(320, 60, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    test.Document.Draw(qtCanvas, canvas.rect(), 300, 10);
    painter.end();
    // Centres 8 left of the text, half a line above the line's bottom.
    EXPECT_EQ(canvas.pixel(10 + 35 - 8, 15 - 7), qRgb(0, 0, 0x80));
    EXPECT_EQ(canvas.pixel(10 + 70 - 8, 30 - 7), qRgb(0x80, 0, 0));
    // The Plain item draws no bullet, so that pixel stays white.
    EXPECT_EQ(canvas.pixel(10 + 70 - 8, 45 - 7), qRgb(255, 255, 255));
}

// A level-2 item is copied with 3 blanks per level, 6 in all, before the selected 4 characters.
// The line ends with CR LF.
TEST(ListItems, CopyIndentsByThreeBlanksPerLevel)
{
    TDrawnList list;
    TTestDocument& test = list.Test;
    list.Add(std::make_unique<TUListItem>(&test.Document, 2, TUrlTarget(), test.Font()), "deep");
    list.Draw();
    test.Document.SelB = 0;
    test.Document.SelE = 4;
    EXPECT_EQ(test.Document.CopySelectedText(), "      deep\r\n");
}

// An out-of-range level is cut to MaxListLevel when the item is built.
TEST(ListItems, LevelIsBounded)
{
    TTestDocument test;
    const TUListItem item(&test.Document, 1000000, TUrlTarget(), test.Font());
    EXPECT_EQ(item.ListLevel, MaxListLevel);
}

// The float is 80 wide plus HSPACE 5, so the item's text goes to 35 + 85. The item's height
// reaches one pixel below the float's 60, so the next item starts below the float and keeps the
// plain 35 indent.
TEST(ListItems, ItemWithAFloatReachesBelowIt)
{
    TTestDocument test;
    TMemoryStream picture(MakeBmp(80, 60));
    test.Host.Images["f.bmp"] = &picture;
    auto item = std::make_unique<TUListItem>(&test.Document, 1, TUrlTarget(), test.Font());
    item->AddImage(MakeAttributes({{SrcSy, "f.bmp"}, {AlignSy, "left"}}), false, 0);
    item->AppendRun(MakeToken("item"), false);
    TSection* listItem = item.get();
    test.Document.AddSection(std::move(item));
    auto next = std::make_unique<TUListItem>(&test.Document, 1, TUrlTarget(), test.Font());
    next->AppendRun(MakeToken("next"), false);
    TSection* nextItem = next.get();
    test.Document.AddSection(std::move(next));
    test.LayOut(300);
    EXPECT_EQ(listItem->Lines[0].LineIndent, 35 + 85);
    EXPECT_EQ(listItem->SectionHeight, 60 + 1) << "the next item starts below the float";
    EXPECT_EQ(nextItem->Lines[0].LineIndent, 35);
}

} // namespace
} // namespace morvel::htmlview::testing

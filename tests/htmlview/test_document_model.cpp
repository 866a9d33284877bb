// The document as the viewer uses it: layout errors, section tops,
// selection, search, positions, links and fonts.
#include "fixed_metrics_host.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// A section whose layout fails, as a table of too many columns does.
class TFailingSection : public TSectionBase {
public:
    using TSectionBase::TSectionBase;
    // Throws from LayOut, so the document must handle the failure itself.
    int LayOut(int, int&, int&, IndentManager&) override { throw EProcessError("Table has too many Columns"); }
};

// A section holding a cell, as a table does.
class TBoxSection : public TSectionBase {
public:
    // Holds a TCell so that sections can nest inside sections. Each level is one pixel taller than
    // its cell.
    explicit TBoxSection(TSectionList* document) : TSectionBase(document), Inner(document) {}
    int LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr) override
    {
        YValue = y;
        SectionHeight = Inner.DoLayout(y, 0, 0, curs, maxWidth, imgr.Width) + 1;
        DrawHeight = SectionHeight;
        return SectionHeight;
    }
    TCell Inner;
};

// Counts how often layout errors are reported and the background changes, while still letting the
// base class record the messages in Errors.
class TErrorCountingHost : public TFixedMetricsHost {
public:
    void LayoutErrors(const std::vector<std::string>& messages) override
    {
        ++Reports;
        TFixedMetricsHost::LayoutErrors(messages);
    }
    void BackgroundChanged(TSectionList*) override { ++BackgroundChanges; }
    int Reports = 0;
    int BackgroundChanges = 0;
};

// Returns a raw pointer to the new section, which the document owns once it has been added.
TSection* AddText(TTestDocument& test, const std::string& text, int sourceStart = 0)
{
    auto section = test.Section();
    section->AppendRun(MakeToken(text, sourceStart), false);
    TSection* added = section.get();
    test.Document.AddSection(std::move(section));
    return added;
}

// Draws the whole document into a 400 by 300 canvas at X offset x.
void DrawAll(TTestDocument& test, int x = 0)
{
    QImage canvas(400, 300, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    test.Document.Draw(qtCanvas, canvas.rect(), 400, x);
}

TEST(Document, EmptyLaysOutToNothing)
{
    TTestDocument test;
    int maxWidth = -1;
    // maxWidth is overwritten from -1 to 0, and a section top asked for in an empty document is 0.
    EXPECT_EQ(test.Document.LayOut(300, maxWidth), 0);
    EXPECT_EQ(maxWidth, 0);
    DrawAll(test);
    EXPECT_TRUE(test.Host.Drawn.empty());
    EXPECT_EQ(test.Document.GetSectionTop(3), 0);
}

TEST(Document, FailingSectionIsDroppedAndReportedAfterLayout)
{
    TErrorCountingHost host;
    TSectionList document(host);
    document.SetFonts("Serif", "Mono", false, clWhite, 0, 0, 0, clBlack, 12);
    TMyFont font;
    font.SetSizeStep(12, 12);
    auto first = std::make_unique<TSection>(&document, jLeft, TUrlTarget(), font, 0);
    first->AppendRun(MakeToken("before"), false);
    document.AddSection(std::move(first));
    document.AddSection(std::make_unique<TFailingSection>(&document));
    auto last = std::make_unique<TSection>(&document, jLeft, TUrlTarget(), font, 0);
    last->AppendRun(MakeToken("after"), false);
    document.AddSection(std::move(last));
    int maxWidth = 0;
    // The failing section is removed, so only two 15-pixel lines remain, giving 30. The error is
    // reported in a single call after layout.
    EXPECT_EQ(document.LayOut(300, maxWidth), 30);
    EXPECT_EQ(document.Count(), 2);
    EXPECT_EQ(host.Errors, std::vector<std::string>{"Table has too many Columns"});
    EXPECT_EQ(host.Reports, 1);
    EXPECT_EQ(document[1]->YValue, 15);
    // "after" starts at Y 15, and its first character position is 6, right after "before".
    EXPECT_EQ(document[1]->StartCurs, 6);
    EXPECT_EQ(host.BackgroundChanges, 1);
}

// 101 boxes nested in a chain. Layout reports one depth error, and measuring afterwards must still
// not throw.
TEST(Document, NestingIsBounded)
{
    TTestDocument test;
    auto outer = std::make_unique<TBoxSection>(&test.Document);
    TCell* cell = &outer->Inner;
    test.Document.AddSection(std::move(outer));
    for (int depth = 0; depth < 100; ++depth) {
        auto box = std::make_unique<TBoxSection>(&test.Document);
        TCell* inner = &box->Inner;
        cell->AddSection(std::move(box));
        cell = inner;
    }
    test.LayOut(300);
    EXPECT_EQ(test.Host.Errors, std::vector<std::string>{"Tables are nested too deeply"});
    int minWidth = 0;
    int maxWidth = 0;
    EXPECT_NO_THROW(test.Document.MeasureMinMax(minWidth, maxWidth));
}

TEST(Document, SectionTopsAreWhereLayoutPutThem)
{
    TTestDocument test;
    AddText(test, "one");
    test.Document.AddSection(std::make_unique<TParagraphSpace>(&test.Document));
    AddText(test, "two");
    test.LayOut(300);
    EXPECT_EQ(test.Document.GetSectionTop(0), 0);
    // "one" fills 0..15 and the paragraph space fills 15..29, 14 high as at size 12. An index past
    // the end gives the last top, and -1 gives 0.
    EXPECT_EQ(test.Document.GetSectionTop(1), 15);
    EXPECT_EQ(test.Document.GetSectionTop(2), 29);
    EXPECT_EQ(test.Document.GetSectionTop(99), 29);
    EXPECT_EQ(test.Document.GetSectionTop(-1), 0);
}

// A section that floats: it takes no height in the flow, whatever its own.
class TFloatingSection : public TSectionBase {
public:
    using TSectionBase::TSectionBase;
    // Returns 0 so that the flow does not advance, while keeping 50 as its own height.
    int LayOut(int y, int& curs, int& maxWidth, IndentManager& imgr) override
    {
        TSectionBase::LayOut(y, curs, maxWidth, imgr);
        SectionHeight = 50;
        DrawHeight = 50;
        return 0;
    }
};

TEST(Document, FloatingSectionShiftsNothingWhenDrawn)
{
    TTestDocument test;
    test.Document.AddSection(std::make_unique<TFloatingSection>(&test.Document));
    TSection* text = AddText(test, "beside");
    test.LayOut(300);
    // The text beside the floating section starts at Y 0, and drawing does not move it.
    EXPECT_EQ(text->YValue, 0);
    EXPECT_EQ(test.Document.GetSectionTop(1), 0);
    DrawAll(test);
    ASSERT_EQ(test.Host.Drawn.size(), 1u);
    EXPECT_EQ(test.Host.Drawn[0].Baseline, 12) << "drawn where it was laid out";
    EXPECT_EQ(text->YValue, 0);
}

TEST(Document, SectionsAddedAfterLayoutAreNotDrawn)
{
    TTestDocument test;
    AddText(test, "shown");
    test.LayOut(300);
    // The section added after LayOut has no place yet, so only "shown" is drawn.
    AddText(test, "later");
    DrawAll(test);
    ASSERT_EQ(test.Host.Drawn.size(), 1u);
    EXPECT_EQ(test.Host.Drawn[0].Text, "shown");
}

TEST(Document, DrawsOnlyTheBand)
{
    TTestDocument test;
    for (int i = 0; i < 40; ++i)
        AddText(test, "line " + std::to_string(i));
    test.LayOut(300);
    test.Document.SetYOffset(150);
    QImage canvas(400, 30, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    test.Document.Draw(qtCanvas, canvas.rect(), 400, 0);
    // Lines 10 and 11 fill the band; line 9 ends on its top edge.
    ASSERT_EQ(test.Host.Drawn.size(), 3u);
    EXPECT_EQ(test.Host.Drawn[0].Text, "line 9");
    EXPECT_EQ(test.Host.Drawn[1].Text, "line 10");
    EXPECT_EQ(test.Host.Drawn[1].Baseline, 12);
    EXPECT_EQ(test.Host.Drawn[2].Text, "line 11");
    // DrawBottom is the offset plus the band height, 150 + 30.
    EXPECT_EQ(test.Document.DrawBottom, 180);
}

TEST(Document, YOffsetMovesControlsOnlyWhenItChanges)
{
    TTestDocument test;
    test.Document.SetYOffset(0);
    // Setting the same offset 0 again moves no controls.
    EXPECT_FALSE(test.Document.ControlsMoved);
    test.Document.SetYOffset(20);
    EXPECT_TRUE(test.Document.ControlsMoved);
    EXPECT_EQ(test.Document.YOff, 20);
}

TEST(Document, SelectionIsDrawnOpaque)
{
    TTestDocument test;
    AddText(test, "hello world");
    test.LayOut(300);
    test.Document.SelB = 2;
    test.Document.SelE = 7;
    DrawAll(test);
    // The selection 2..7 splits the run into three draw calls. The selected part is drawn opaque
    // at X 2*6 = 12, and the rest starts at 7*6 = 42.
    ASSERT_EQ(test.Host.Drawn.size(), 3u);
    EXPECT_EQ(test.Host.Drawn[0].Text, "he");
    EXPECT_EQ(test.Host.Drawn[1].Text, "llo w");
    EXPECT_TRUE(test.Host.Drawn[1].Opaque);
    EXPECT_EQ(test.Host.Drawn[1].Color, clWhite) << "text in the document background";
    EXPECT_EQ(test.Host.Drawn[1].X, 12);
    EXPECT_FALSE(test.Host.Drawn[2].Opaque);
    EXPECT_EQ(test.Host.Drawn[2].X, 42);
}

TEST(Document, CopiesAcrossParagraphs)
{
    TTestDocument test;
    AddText(test, "first para");
    test.Document.AddSection(std::make_unique<TParagraphSpace>(&test.Document));
    AddText(test, "second");
    test.LayOut(300);
    test.Document.SelB = 6;
    test.Document.SelE = 13;
    // "first para" takes positions 0..9 and "second" starts at 10. The selection 6..13 therefore
    // gives "para" and "sec", with the paragraph space adding a blank line between them. An empty
    // selection copies nothing.
    EXPECT_EQ(test.Document.CopySelectedText(), "para\r\n\r\nsec");
    test.Document.SelB = 13;
    test.Document.SelE = 13;
    EXPECT_EQ(test.Document.CopySelectedText(), "");
}

TEST(Document, CopyOfWrappedTextBreaksOnlyAtParagraphEnds)
{
    TTestDocument test;
    AddText(test, "aaa bbb ccc");
    // At 6 pixels a character, "aaa bbb " is 48 pixels wide and fills the 50-pixel width, so "ccc"
    // wraps. The copy holds a CR LF at the wrap and one more at the section end.
    test.LayOut(50);
    test.Document.SelB = 0;
    test.Document.SelE = 11;
    EXPECT_EQ(test.Document.CopySelectedText(), "aaa bbb \r\nccc\r\n");
}

TEST(Document, SearchesWithAndWithoutCase)
{
    TTestDocument test;
    AddText(test, "Hello World");
    AddText(test, "world \xC9T\xC9");
    test.LayOut(300);
    // "Hello World" takes positions 0..10, so the case-sensitive match is in the second section at
    // 11. Ignoring case finds "World" at 6.
    EXPECT_EQ(test.Document.SearchText(0, "world", true), 11);
    EXPECT_EQ(test.Document.SearchText(0, "WORLD", false), 6);
    EXPECT_EQ(test.Document.SearchText(7, "world", false), 11);
    // "world " takes 11..16, so the accented word starts at 17. An empty search string finds
    // nothing.
    EXPECT_EQ(test.Document.SearchText(0, "\xE9t\xE9", false), 17) << "accented letters fold too";
    EXPECT_EQ(test.Document.SearchText(0, "planet", false), -1);
    EXPECT_EQ(test.Document.SearchText(0, "", false), -1);
}

TEST(Document, PositionsAndPointsMap)
{
    TTestDocument test;
    AddText(test, "hello world");
    test.LayOut(300);
    DrawAll(test, 10);
    bool inText = false;
    TCell* cell = nullptr;
    int lineHeight = 0;
    int lineTop = -1;
    int charX = 0;
    // 4 pixels into "l" at 18..24: more than half, so the boundary after it.
    EXPECT_EQ(test.Document.CharPosAtPoint(10 + 22, 5, inText, cell, lineHeight, lineTop, charX), 4);
    EXPECT_TRUE(inText);
    EXPECT_EQ(cell, &test.Document);
    EXPECT_EQ(lineHeight, 15);
    EXPECT_EQ(lineTop, 0);
    EXPECT_EQ(charX, 10 + 24);
    cell = nullptr;
    // Only 2 pixels into the 'l', so the boundary before it, 3.
    EXPECT_EQ(test.Document.CharPosAtPoint(10 + 20, 5, inText, cell, lineHeight, lineTop, charX), 3);
    // Points left or right of the text clamp to positions 0 and 11 but report inText false. Below
    // the only line, the result is -1.
    EXPECT_EQ(test.Document.CharPosAtPoint(2, 5, inText, cell, lineHeight, lineTop, charX), 0);
    EXPECT_FALSE(inText);
    EXPECT_EQ(test.Document.CharPosAtPoint(300, 5, inText, cell, lineHeight, lineTop, charX), 11);
    EXPECT_FALSE(inText);
    EXPECT_EQ(test.Document.CharPosAtPoint(300, 50, inText, cell, lineHeight, lineTop, charX), -1);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(test.Document.CharPosToPoint(6, x, y));
    // Position 6 is at 10 + 6*6. Position 11, the end of the text, has no point.
    EXPECT_EQ(x, 10 + 36);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(test.Document.CharPosToPoint(11, x, y));
    char ch = 0;
    TSectionBase* section = nullptr;
    ASSERT_TRUE(test.Document.CharAtPos(4, ch, section));
    EXPECT_EQ(ch, 'o');
    EXPECT_EQ(section, test.Document[0]);
}

TEST(Document, LinkUnderTheMouseTurnsHot)
{
    TTestDocument test;
    test.Document.OverLinksActive = true;
    test.Document.OverLinkColor = 0x00FF00;
    auto section = test.Section();
    section->AppendRun(MakeToken("see "), false);
    section->HRef(true, test.Font(), TUrlTarget("a.htm", "_top"), fsUnderline, ssNormal);
    section->AppendRun(MakeToken("this"), false);
    TSection* text = section.get();
    test.Document.AddSection(std::move(section));
    test.LayOut(300);
    DrawAll(test);
    TFormControlObj* control = nullptr;
    TUrlTarget link;
    EXPECT_FALSE(test.Document.LinkAtPoint(6, 5, control, link));
    // "see " is 4*6 = 24 pixels wide, so X 6 is plain text and X 26 is inside the link.
    ASSERT_TRUE(test.Document.LinkAtPoint(4 * 6 + 2, 5, control, link));
    EXPECT_EQ(link.LinkUrl(), "a.htm");
    EXPECT_EQ(link.LinkTarget(), "_top");
    TFontObj* run = text->SectionFonts[1];
    EXPECT_EQ(test.Document.HotLink, run);
    EXPECT_TRUE(run->Hot());
    // The hot run takes OverLinkColor with the PaletteRelative flag. ClearHot removes it, and a
    // visited run takes LinkVisitedColor.
    EXPECT_EQ(run->TheFont().Color, 0x00FF00u | PaletteRelative);
    test.Document.ClearHot();
    EXPECT_FALSE(run->Hot());
    EXPECT_EQ(test.Document.HotLink, nullptr);
    run->SetVisited(true);
    EXPECT_EQ(run->TheFont().Color, test.Document.LinkVisitedColor | PaletteRelative);
}

TEST(Document, RefreshAppliesTheDocumentFonts)
{
    TTestDocument test;
    auto section = test.Section();
    section->AppendRun(MakeToken("plain "), false);
    section->HRef(true, test.Font(24), TUrlTarget("a.htm", ""), 0, ssNormal);
    section->AppendRun(MakeToken("big link"), false);
    TSection* text = section.get();
    test.Document.AddSection(std::move(section));
    // The last colour argument, 0x44, goes to plain text, and the one before it, 0x33, goes to the
    // link. The default size drops to 10.
    test.Document.SetFonts("Other", "Mono", false, clWhite, 0x11, 0x22, 0x33, 0x44, 10);
    EXPECT_EQ(text->SectionFonts[0]->TheFont().Name, "Other");
    EXPECT_EQ(text->SectionFonts[0]->TheFont().Size, 10);
    EXPECT_EQ(text->SectionFonts[0]->TheFont().Color, 0x44u | PaletteRelative);
    // The link's run becomes size 20 at a default of 10, and after layout its line is 25 high.
    EXPECT_EQ(text->SectionFonts[1]->TheFont().Size, 20);
    EXPECT_EQ(text->SectionFonts[1]->TheFont().Color, 0x33u | PaletteRelative);
    EXPECT_EQ(text->BaseFont.Size, 10);
    test.LayOut(500);
    EXPECT_EQ(text->Lines[0].LineHt, 25);
}

TEST(Document, FontNamesAreCut)
{
    TTestDocument test;
    test.Document.SetFonts(std::string(50, 'n'), "Mono", false, clWhite, 0, 0, 0, 0, 12);
    // A 50-character font name is cut to 33 characters.
    EXPECT_EQ(test.Document.FontName.size(), 33u);
}

TEST(Document, ResetEmptiesEverything)
{
    TTestDocument test;
    auto section = test.Section();
    section->HRef(true, test.Font(), TUrlTarget("a.htm", ""), 0, ssNormal);
    section->AppendRun(MakeToken("x"), false);
    test.Document.AddSection(std::move(section));
    test.Document.SelB = 1;
    test.Document.SelE = 2;
    test.Document.SetBackgroundBitmap("back.bmp");
    // Reset clears the sections, links, selection and background name together.
    test.Document.ResetDocument();
    EXPECT_EQ(test.Document.Count(), 0);
    EXPECT_TRUE(test.Document.LinkList.empty());
    EXPECT_EQ(test.Document.SelB, 0);
    EXPECT_EQ(test.Document.SelE, 0);
    EXPECT_TRUE(test.Document.BackgroundBitmapName.empty());
}

TEST(Document, BackgroundImageIsRequestedOnce)
{
    TTestDocument test;
    TMemoryStream picture(MakeBmp(8, 8));
    // PageFolder is set before SetBackgroundBitmap, and the name is served by the host's image
    // table.
    test.Host.Images["tile.bmp"] = &picture;
    test.Document.PageFolder = "/background-test";
    test.Document.SetBackgroundBitmap("tile.bmp");
    const QImage* tile = test.Document.GetBackgroundBitmap();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->width(), 8);
    // A second call returns the same picture without a new request.
    EXPECT_EQ(test.Document.GetBackgroundBitmap(), tile);
    EXPECT_EQ(test.Host.Requests.size(), 1u);
    test.Host.Images["wait.bmp"] = WaitImage();
    // While the host answers with the wait image, there is no background, and one missing-image
    // entry with a null Image is queued.
    test.Document.SetBackgroundBitmap("wait.bmp");
    EXPECT_EQ(test.Document.GetBackgroundBitmap(), nullptr);
    ASSERT_EQ(test.Document.MissingImages.size(), 1u);
    EXPECT_EQ(test.Document.MissingImages[0].Image, nullptr);
}

} // namespace
} // namespace morvel::htmlview::testing

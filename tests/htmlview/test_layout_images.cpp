// Image sizing, loading through the host, floats and CLEAR with fixed
// metrics (12-point lines are 15 pixels high, characters 6 wide).
#include "fixed_metrics_host.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/images/viewer_resources.h"
#include "htmlview/widget/qt_canvas.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

// Clears the shared image cache around each test, so cache counts and usage counts start at zero.
class ImageLayout : public ::testing::Test {
protected:
    void SetUp() override { ImageCache().Clear(); }
    void TearDown() override { ImageCache().Clear(); }

    // A picture the host hands out under the name.
    void Offer(const std::string& name, int width, int height)
    {
        // The host map holds only a pointer, so the stream is owned by streams_ for the rest of
        // the test.
        streams_.push_back(std::make_unique<TMemoryStream>(MakeBmp(width, height)));
        Test.Host.Images[name] = streams_.back().get();
    }
    // A section holding an image, then the text.
    TImageObj* AddParagraph(std::initializer_list<std::pair<TAttrSymbol, std::string>> attributes,
                            const std::string& text = "", int clear = clNone)
    {
        auto section = Test.Section();
        TImageObj* image = section->AddImage(MakeAttributes(attributes), false, 0);
        section->AppendRun(MakeToken(text), false);
        section->ClearAttr = clear;
        // Sections keeps the order of addition, so Sections[0] is the first paragraph after
        // layout.
        Sections.push_back(section.get());
        Test.Document.AddSection(std::move(section));
        return image;
    }
    TSection* AddText(const std::string& text, int clear = clNone)
    {
        auto section = Test.Section();
        section->AppendRun(MakeToken(text), false);
        section->ClearAttr = clear;
        Sections.push_back(section.get());
        Test.Document.AddSection(std::move(section));
        return Sections.back();
    }

    TTestDocument Test;
    std::vector<TSection*> Sections;

private:
    std::vector<std::unique_ptr<TMemoryStream>> streams_;
};

// Each "word " is 5 characters, or 30 pixels at 6 pixels each, and the last word on a line can
// drop its trailing blank.
std::string Words(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "word ";
    return text;
}

// Only HEIGHT is given, so the width scales with it: 100 * 50 / 200 = 25.
TEST_F(ImageLayout, HeightOnlyKeepsTheAspect)
{
    Offer("p.bmp", 100, 200);
    TImageObj* image = AddParagraph({{SrcSy, "p.bmp"}, {HeightSy, "50"}});
    Test.LayOut(600);
    EXPECT_EQ(image->ObjWidth, 25);
    EXPECT_EQ(image->ObjHeight, 50);
    EXPECT_TRUE(image->ImageKnown);
}

// A percentage width takes 50% of the 600 column, giving 300, while the height stays the natural
// 200. Laying out again at 400 gives 200.
TEST_F(ImageLayout, PercentWidthFollowsTheColumn)
{
    Offer("p.bmp", 100, 200);
    TImageObj* image = AddParagraph({{SrcSy, "p.bmp"}, {WidthSy, "50%"}});
    Test.LayOut(600);
    EXPECT_EQ(image->ObjWidth, 300);
    EXPECT_EQ(image->ObjHeight, 200);
    Test.LayOut(400);
    EXPECT_EQ(image->ObjWidth, 200) << "recomputed at every layout";
}

// The expectations show that a negative spacing counts by its size and anything above 40 is cut to
// 40 (-100 becomes 40, -7 becomes 7, 99 becomes 40). A left float gets HSPACE 5 unless it is
// given; alignment words ignore case; no ALIGN and "baseline" both give aBottom.
TEST_F(ImageLayout, SpacingIsClamped)
{
    struct TCase {
        std::initializer_list<std::pair<TAttrSymbol, std::string>> Attributes;
        int HSpace, VSpace, Align;
    };
    const TCase cases[] = {
        {{{HSpaceSy, "-100"}}, 40, 0, aBottom},
        {{{AlignSy, "left"}}, 5, 0, aLeft},
        {{{AlignSy, "RIGHT"}, {HSpaceSy, "0"}}, 0, 0, aRight},
        {{{AlignSy, "absmiddle"}, {VSpaceSy, "-7"}}, 0, 7, aMiddle},
        {{{AlignSy, "top"}, {VSpaceSy, "99"}}, 0, 40, aTop},
        {{{AlignSy, "baseline"}}, 0, 0, aBottom},
    };
    for (const TCase& c : cases) {
        // Built directly, without layout, so only what the constructor reads from the attributes
        // is checked.
        const TImageObj image(&Test.Document, 0, MakeAttributes(c.Attributes));
        EXPECT_EQ(image.HSpace, c.HSpace);
        EXPECT_EQ(image.VSpace, c.VSpace);
        EXPECT_EQ(image.ObjAlign, c.Align);
    }
}

// USEMAP is trimmed, loses its leading '#' and is upper-cased, yet a lone "#" is kept as is. An
// empty TRANSP means trLLCorner, ACTIVE sets HoverOnly, a negative HEIGHT becomes 1, and a
// percentage over 100 leaves SpecWidth at -1.
TEST_F(ImageLayout, AttributesAreRead)
{
    const TImageObj image(&Test.Document, 3,
                          MakeAttributes({{UseMapSy, " #map "},
                                          {BorderSy, "0"},
                                          {TranspSy, ""},
                                          {IsMapSy, ""},
                                          {ActiveSy, ""},
                                          {HeightSy, "-5"},
                                          {WidthSy, "150%"},
                                          {AltSy, "Alt"}}));
    EXPECT_TRUE(image.UseMap);
    EXPECT_EQ(image.UseMapName, "MAP");
    EXPECT_TRUE(image.NoBorder);
    EXPECT_EQ(image.Transparent, trLLCorner);
    EXPECT_TRUE(image.IsMap);
    EXPECT_TRUE(image.HoverOnly);
    EXPECT_EQ(image.SpecHeight, 1);
    EXPECT_EQ(image.SpecWidth, -1) << "a percentage above 100 is ignored";
    EXPECT_EQ(image.CharPos, 3);
    const TImageObj hashOnly(&Test.Document, 0, MakeAttributes({{UseMapSy, "#"}}));
    EXPECT_EQ(hashOnly.UseMapName, "#");
}

TEST_F(ImageLayout, BrokenImageMakesRoomForTheAltText)
{
    // "Picture" in 8-point text: 7 characters of 4 pixels.
    TImageObj* image = AddParagraph({{SrcSy, "missing.bmp"}, {AltSy, "Picture"}});
    // The image is requested from the host once. When nothing comes back it becomes a placeholder
    // sized around the alt text.
    Test.LayOut(600);
    EXPECT_TRUE(image->IsPlaceholder());
    EXPECT_EQ(image->ObjWidth, 28 + 26);
    EXPECT_EQ(image->ObjHeight, 24);
    EXPECT_EQ(Test.Host.Requests, std::vector<std::string>{"missing.bmp"});
}

// When both sizes are given, the placeholder keeps them, however long the alt text.
TEST_F(ImageLayout, PlaceholderWithBothSizesKeepsThem)
{
    TImageObj* image =
        AddParagraph({{SrcSy, "missing.bmp"}, {AltSy, "A long alternative"}, {WidthSy, "10"}, {HeightSy, "12"}});
    Test.LayOut(600);
    EXPECT_EQ(image->ObjWidth, 10);
    EXPECT_EQ(image->ObjHeight, 12);
}

// A wait answer from the host leaves a placeholder and records the upper-cased name with the image
// in MissingImages, so the picture can be supplied later. Nothing goes into the cache. The width
// is the larger of the waiting picture's width and 26.
TEST_F(ImageLayout, WaitAnswerMarksTheImageMissing)
{
    Test.Host.Images["later.gif"] = WaitImage();
    TImageObj* image = AddParagraph({{SrcSy, "later.gif"}});
    Test.LayOut(600);
    EXPECT_TRUE(image->IsPlaceholder());
    ASSERT_EQ(Test.Document.MissingImages.size(), 1u);
    EXPECT_EQ(Test.Document.MissingImages[0].Name, "LATER.GIF");
    EXPECT_EQ(Test.Document.MissingImages[0].Image, image);
    EXPECT_EQ(ImageCache().Count(), 0) << "nothing is cached for a delayed image";
    EXPECT_EQ(image->ObjWidth, std::max(WaitingImage().width(), 26));
}

// The second image with the same name is served from the cache: the host sees one request and the
// entry's UsageCount is 2. ResetDocument drops the count to 0, but the entry stays in the cache.
TEST_F(ImageLayout, SecondUseComesFromTheCache)
{
    Offer("p.bmp", 20, 10);
    AddParagraph({{SrcSy, "p.bmp"}});
    TImageObj* second = AddParagraph({{SrcSy, "p.bmp"}});
    Test.LayOut(600);
    EXPECT_EQ(Test.Host.Requests.size(), 1u);
    EXPECT_EQ(second->ObjWidth, 20);
    ASSERT_EQ(ImageCache().Count(), 1);
    EXPECT_EQ(ImageCache().Item(0).UsageCount, 2);
    Test.Document.ResetDocument();
    EXPECT_EQ(ImageCache().Item(0).UsageCount, 0) << "the page gives its uses back";
}

// With RequestHandler off, SRC is read as a file path, so no host request is made and the real 30
// by 20 size is used.
TEST_F(ImageLayout, WithoutAHandlerTheFileIsRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("pic.bmp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeBmp(30, 20));
    file.close();
    Test.Host.RequestHandler = false;
    TImageObj* image = AddParagraph({{SrcSy, path.toStdString()}});
    Test.LayOut(600);
    EXPECT_TRUE(Test.Host.Requests.empty());
    EXPECT_FALSE(image->IsPlaceholder());
    EXPECT_EQ(image->ObjWidth, 30);
    EXPECT_EQ(image->ObjHeight, 20);
}

// An ISMAP image inside a link gets a 1-pixel border, so its box is 22 by 12 and it is drawn at x
// 1. A hit 3 by 4 into the picture adds "?3,4" to the URL and makes the image HotImage.
// ImageAtPoint returns offsets measured from DrawX and DrawY, here 5 and 6.
TEST_F(ImageLayout, LinkedImageHasABorder)
{
    Offer("p.bmp", 20, 10);
    auto section = Test.Section();
    section->HRef(true, Test.Font(), TUrlTarget("next.htm", ""), 0, ssNormal);
    TImageObj* image = section->AddImage(MakeAttributes({{SrcSy, "p.bmp"}, {IsMapSy, ""}}), false, 0);
    Test.Document.AddSection(std::move(section));
    Test.LayOut(600);
    EXPECT_TRUE(image->HasBorder);
    EXPECT_EQ(image->ImageWidth, 22);
    EXPECT_EQ(image->ImageHeight, 12);

    QImage canvas(600, 100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    Test.Document.Draw(qtCanvas, QRect(0, 0, 600, 100), 600, 0);
    painter.end();
    EXPECT_EQ(image->DrawX, 1);
    TFormControlObj* control = nullptr;
    TUrlTarget link;
    ASSERT_TRUE(Test.Document.LinkAtPoint(image->DrawX + 3, image->DrawY + 4, control, link));
    EXPECT_EQ(link.LinkUrl(), "next.htm?3,4");
    EXPECT_EQ(Test.Document.HotImage, image);
    int x = 0;
    int y = 0;
    TImageObj* hit = nullptr;
    ASSERT_TRUE(Test.Document.ImageAtPoint(image->DrawX + 5, image->DrawY + 6, x, y, hit));
    EXPECT_EQ(hit, image);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

// Trace with line height 15, descent 3 and a 40-pixel image. "bottom" puts the image bottom on the
// baseline, so the line rises 40 - 12 = 28. "top" hangs the image from the line top, adding 40 -
// 15 = 25 below. "middle" splits the 25 into 13 above and 12 below.
TEST_F(ImageLayout, InlineImagesRaiseTheLine)
{
    struct TCase {
        const char* Align;
        int SpaceBefore, SpaceAfter;
    };
    // Line height 15, descent 3, image 40 high.
    const TCase cases[] = {{"bottom", 28, 0}, {"top", 0, 25}, {"middle", 13, 12}};
    for (const TCase& c : cases) {
        // The document and the section list are emptied for each case, and the picture is offered
        // again, so every case lays out a single line.
        Test.Document.Clear();
        Sections.clear();
        Offer("p.bmp", 10, 40);
        auto section = Test.Section();
        section->AppendRun(MakeToken("ab "), false);
        section->AddImage(MakeAttributes({{SrcSy, "p.bmp"}, {AlignSy, c.Align}}), false, 0);
        TSection* text = section.get();
        Test.Document.AddSection(std::move(section));
        Test.LayOut(600);
        ASSERT_EQ(text->Lines.size(), 1u) << c.Align;
        EXPECT_EQ(text->Lines[0].SpaceBefore, c.SpaceBefore) << c.Align;
        EXPECT_EQ(text->Lines[0].SpaceAfter, c.SpaceAfter) << c.Align;
    }
}

// A line holding only an image takes no text height, so its full height is the image's 40.
TEST_F(ImageLayout, LineOfOnlyAnImageTakesNoTextHeight)
{
    Offer("p.bmp", 10, 40);
    AddParagraph({{SrcSy, "p.bmp"}});
    Test.LayOut(600);
    ASSERT_EQ(Sections[0]->Lines.size(), 1u);
    EXPECT_EQ(Sections[0]->Lines[0].LineHt, 0);
    EXPECT_EQ(Sections[0]->Lines[0].FullHeight(), 40);
}

TEST_F(ImageLayout, LeftFloatNarrowsLinesUntilItsBottom)
{
    // 60 x 30 with HSPACE 5 and VSPACE 10: lines beside it start at 65 up
    // to Y 50.
    Offer("f.bmp", 60, 30);
    TImageObj* image = AddParagraph({{SrcSy, "f.bmp"}, {AlignSy, "left"}, {VSpaceSy, "10"}}, Words(40));
    Test.LayOut(200);
    const TSection& text = *Sections[0];
    ASSERT_GE(text.Lines.size(), 5u);
    EXPECT_EQ(image->Indent, 0);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(text.Lines[i].LineIndent, 65) << i;
    EXPECT_EQ(text.Lines[4].LineIndent, 0);
    EXPECT_EQ(text.Lines[0].Ln, 1 + 20) << "the float and four words in 135 pixels";
    EXPECT_EQ(text.Lines[0].DrawHeight, 50);
    EXPECT_EQ(text.Lines[4].Ln, 30) << "six words in 200 pixels";
}

TEST_F(ImageLayout, RightFloatNarrowsFromTheRight)
{
    Offer("f.bmp", 60, 30);
    TImageObj* image = AddParagraph({{SrcSy, "f.bmp"}, {AlignSy, "right"}}, Words(20));
    Test.LayOut(200);
    const TSection& text = *Sections[0];
    // The float sits at x 140 and ends at 200. The lines beside it keep indent 0 but get 65 pixels
    // less width.
    EXPECT_EQ(image->Indent, 200 - 65 + 5);
    EXPECT_EQ(text.Lines[0].LineIndent, 0);
    EXPECT_EQ(text.Lines[0].Ln, 1 + 20);
    EXPECT_EQ(text.Lines[2].Ln, 30) << "below the float the line has the full width";
}

TEST_F(ImageLayout, FloatAfterTextGoesBelowTheLine)
{
    Offer("f.bmp", 60, 30);
    auto section = Test.Section();
    section->AppendRun(MakeToken("ab "), false);
    TImageObj* image = section->AddImage(MakeAttributes({{SrcSy, "f.bmp"}, {AlignSy, "left"}}), false, 0);
    section->AppendRun(MakeToken(Words(20)), false);
    TSection* text = section.get();
    Test.Document.AddSection(std::move(section));
    Test.LayOut(200);
    // The float comes after text on the first line, so it starts below that line, at y 15. It then
    // narrows the lines at y 15 and 30, while the line at 45 is past its bottom at 45.
    EXPECT_EQ(image->FloatYOffset, 15) << "registered below the first line";
    EXPECT_EQ(text->Lines[0].LineIndent, 0);
    EXPECT_EQ(text->Lines[0].DrawHeight, 15 + 30);
    EXPECT_EQ(text->Lines[1].LineIndent, 65);
    EXPECT_EQ(text->Lines[2].LineIndent, 65);
    EXPECT_EQ(text->Lines[3].LineIndent, 0);
}

TEST_F(ImageLayout, ClearAllStartsBelowBothFloats)
{
    Offer("l.bmp", 60, 30);
    Offer("r.bmp", 40, 50);
    auto section = Test.Section();
    section->AddImage(MakeAttributes({{SrcSy, "l.bmp"}, {AlignSy, "left"}}), false, 0);
    section->AddImage(MakeAttributes({{SrcSy, "r.bmp"}, {AlignSy, "right"}}), false, 0);
    section->AppendRun(MakeToken("beside"), false);
    Test.Document.AddSection(std::move(section));
    TSection* cleared = AddText("below", clAll);
    TSection* left = AddText("x", clLeft);
    const int height = Test.LayOut(400);
    EXPECT_EQ(cleared->YValue, 15);
    ASSERT_EQ(cleared->Lines.size(), 2u);
    EXPECT_EQ(cleared->Lines[0].Ln, 0);
    EXPECT_EQ(cleared->Lines[0].LineHt, 51 - 15) << "down to one below the lower float";
    EXPECT_EQ(cleared->Lines[1].LineIndent, 0);
    EXPECT_EQ(left->YValue, 51 + 15);
    EXPECT_EQ(left->Lines.size(), 1u) << "nothing left to clear";
    EXPECT_EQ(height, 51 + 30);
}

TEST_F(ImageLayout, ClearOnOneSideIgnoresTheOther)
{
    Offer("l.bmp", 60, 30);
    Offer("r.bmp", 40, 50);
    auto section = Test.Section();
    section->AddImage(MakeAttributes({{SrcSy, "l.bmp"}, {AlignSy, "left"}}), false, 0);
    section->AddImage(MakeAttributes({{SrcSy, "r.bmp"}, {AlignSy, "right"}}), false, 0);
    section->AppendRun(MakeToken("beside"), false);
    Test.Document.AddSection(std::move(section));
    TSection* cleared = AddText("below", clLeft);
    Test.LayOut(400);
    // Only the left float, which ends at 30, is cleared, so the empty line reaches y 31.
    EXPECT_EQ(cleared->Lines[0].LineHt, 31 - 15);
}

// The text needs only one 15-pixel line, but the 100-high float sets the section's DrawHeight and
// the document height.
TEST_F(ImageLayout, FloatThatReachesBelowLengthensTheCell)
{
    Offer("f.bmp", 60, 100);
    AddParagraph({{SrcSy, "f.bmp"}, {AlignSy, "left"}}, "short");
    const int height = Test.LayOut(400);
    EXPECT_EQ(Sections[0]->SectionHeight, 15);
    EXPECT_EQ(Sections[0]->DrawHeight, 100);
    EXPECT_EQ(height, 100);
}

// The left float counts as 60 + 5 = 65, and the inline image as 50 + 2 * 2 = 54, which is wider
// than the longest word "abcdef" at 36. The percentage-width image adds nothing. The maximum is
// the 10 characters of text at 60, plus 54, plus 65.
TEST_F(ImageLayout, MinAndMaxCountWordsImagesAndFloats)
{
    Offer("f.bmp", 60, 30);
    Offer("i.bmp", 50, 30);
    auto section = Test.Section();
    section->AddImage(MakeAttributes({{SrcSy, "f.bmp"}, {AlignSy, "left"}}), false, 0);
    section->AppendRun(MakeToken("ab abcdef "), false);
    section->AddImage(MakeAttributes({{SrcSy, "i.bmp"}, {HSpaceSy, "2"}}), false, 0);
    section->AddImage(MakeAttributes({{SrcSy, "i.bmp"}, {WidthSy, "50%"}}), false, 0);
    int minWidth = 0;
    int maxWidth = 0;
    section->MeasureMinMax(minWidth, maxWidth);
    EXPECT_EQ(minWidth, 54 + 65) << "the inline image is wider than any word";
    EXPECT_EQ(maxWidth, 10 * 6 + 54 + 65);
}

// Text, image and text are all no-break, so 24 + 50 + 24 = 98 pixels stay on one line even though
// the width is 60.
TEST_F(ImageLayout, ImagesInsideANoBreakRunKeepTheLine)
{
    Offer("i.bmp", 50, 10);
    auto section = Test.Section();
    section->AppendRun(MakeToken("aaaa"), true);
    section->AddImage(MakeAttributes({{SrcSy, "i.bmp"}}), true, 0);
    section->AppendRun(MakeToken("bbbb"), true);
    TSection* text = section.get();
    Test.Document.AddSection(std::move(section));
    Test.LayOut(60);
    ASSERT_EQ(text->Lines.size(), 1u);
    EXPECT_EQ(text->Buff, "aaaa\7bbbb");
}

} // namespace
} // namespace morvel::htmlview::testing

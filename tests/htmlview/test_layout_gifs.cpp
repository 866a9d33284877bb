// GIF images on a page: still pictures become bitmaps, animated ones get a
// private copy and the animation timer; ACTIVE ones move only on hover.
#include "fixed_metrics_host.h"
#include "gif_builder.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

using test::FrameSpec;
using test::GifBuilder;

// Builds a 4 by 4 GIF with a two-colour palette. The Netscape block is added only when there are
// two or more frames. Each frame has its own graphic control block and is filled with palette
// index 0 or 1, alternating from frame to frame, so neighbouring frames differ.
QByteArray MakeGif(int frames)
{
    GifBuilder gif(4, 4, {0xFF000000, 0xFFFFFFFF});
    if (frames > 1)
        gif.Netscape(0);
    for (int i = 0; i < frames; ++i) {
        gif.GraphicControl(1, 5);
        FrameSpec frame;
        frame.Width = 4;
        frame.Height = 4;
        frame.Pixels.assign(16, uint8_t(i % 2));
        gif.Frame(frame);
    }
    const std::vector<uint8_t> bytes = gif.Finish();
    // The bytes are copied into a QByteArray so that a TMemoryStream can serve them to the host.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The image cache is shared, so it is emptied before and after each test; counts such as Count()
// == 1 then see only this test's images. TearDown resets the document first, so the page gives
// back its uses of cached images before the cache is cleared.
class GifLayout : public ::testing::Test {
protected:
    void SetUp() override { ImageCache().Clear(); }
    void TearDown() override
    {
        Test.Document.ResetDocument();
        ImageCache().Clear();
    }
    // The stream is kept in streams_ because the host map keeps only a pointer to it. The section
    // is added to the document, which becomes the owner of the returned image.
    TImageObj* AddGif(const std::string& name, int frames, bool active = false)
    {
        streams_.push_back(std::make_unique<TMemoryStream>(MakeGif(frames)));
        Test.Host.Images[name] = streams_.back().get();
        auto section = Test.Section();
        TImageObj* image = section->AddImage(
            active ? MakeAttributes({{SrcSy, name}, {ActiveSy, ""}}) : MakeAttributes({{SrcSy, name}}), false, 0);
        Test.Document.AddSection(std::move(section));
        return image;
    }

    TTestDocument Test;

private:
    std::vector<std::unique_ptr<TMemoryStream>> streams_;
};

// A one-frame GIF keeps no Gif object. It is stored in the cache as a plain bitmap, and it never
// joins the document's animation list.
TEST_F(GifLayout, StillGifBecomesABitmap)
{
    TImageObj* image = AddGif("still.gif", 1);
    Test.LayOut(300);
    EXPECT_EQ(image->Gif(), nullptr);
    ASSERT_NE(image->Bitmap(), nullptr);
    EXPECT_EQ(image->ObjWidth, 4);
    ASSERT_EQ(ImageCache().Count(), 1);
    EXPECT_FALSE(ImageCache().Item(0).IsGif());
    EXPECT_TRUE(Test.Document.AGifList.empty());
}

// A three-frame GIF gets its own copy, which animates and is listed in AGifList. Drawing it sets
// ShowIt, and Clear takes it off the list.
TEST_F(GifLayout, AnimatedGifAnimatesAPrivateCopy)
{
    TImageObj* first = AddGif("anim.gif", 3);
    Test.LayOut(300);
    ASSERT_NE(first->Gif(), nullptr);
    EXPECT_TRUE(first->Gif()->IsCopy());
    EXPECT_TRUE(first->Gif()->Animate());
    ASSERT_EQ(Test.Document.AGifList.size(), 1u);
    EXPECT_EQ(Test.Document.AGifList[0], first->Gif());
    QImage canvas(300, 100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    Test.Document.Draw(qtCanvas, canvas.rect(), 300, 0);
    EXPECT_TRUE(first->Gif()->ShowIt);
    Test.Document.Clear();
    EXPECT_TRUE(Test.Document.AGifList.empty()) << "a freed image leaves the list";
}

// A two-frame ACTIVE GIF does not animate and is not listed. Pointing inside it with LinkAtPoint
// sets hover and shows frame 2. Pointing at (200, 90), outside the 4 by 4 picture, turns hover off
// and returns to frame 1; frames are counted from 1.
TEST_F(GifLayout, ActiveGifShowsItsSecondFrameOnHover)
{
    TImageObj* image = AddGif("roll.gif", 2, true);
    Test.LayOut(300);
    ASSERT_NE(image->Gif(), nullptr);
    EXPECT_FALSE(image->Gif()->Animate());
    EXPECT_TRUE(Test.Document.AGifList.empty());
    QImage canvas(300, 100, QImage::Format_RGB32);
    QPainter painter(&canvas);
    TQtCanvas qtCanvas(painter);
    Test.Document.Draw(qtCanvas, canvas.rect(), 300, 0);
    TFormControlObj* control = nullptr;
    TUrlTarget link;
    Test.Document.LinkAtPoint(image->DrawX + 1, image->DrawY + 1, control, link);
    EXPECT_TRUE(image->Hover());
    EXPECT_EQ(image->Gif()->CurrentFrame(), 2);
    Test.Document.LinkAtPoint(200, 90, control, link);
    EXPECT_FALSE(image->Hover());
    EXPECT_EQ(image->Gif()->CurrentFrame(), 1);
}

// With three or more frames, hover starts the animation and adds the GIF to AGifList; leaving
// stops it and removes the entry again.
TEST_F(GifLayout, ActiveGifOfMoreFramesAnimatesOnHover)
{
    TImageObj* image = AddGif("spin.gif", 3, true);
    Test.LayOut(300);
    image->SetHover(true);
    EXPECT_TRUE(image->Gif()->Animate());
    EXPECT_EQ(Test.Document.AGifList.size(), 1u);
    image->SetHover(false);
    EXPECT_FALSE(image->Gif()->Animate());
    EXPECT_TRUE(Test.Document.AGifList.empty());
}

} // namespace
} // namespace morvel::htmlview::testing

// The GIF picture class: importing bitmaps, the image bitmap, drawing, the
// clipboard and the picture registry.

#include "gif_builder.h"

#include "imaging/gif/gif_painter.h"
#include "imaging/palettes.h"
#include "imaging/picture_registry.h"

#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morvel::gifcodec::test {
namespace {

// Builds a true-colour test image in which red rises with x, green rises with y and blue cycles
// with x + y, so neighbouring pixels differ. For width 40, x = 39 gives red 39 * 255 / 40 = 248.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x + y) % 256));
    return image;
}

// A true-colour bitmap can hold more colours than a GIF table, so the import must reduce them. The
// expected result is a colour cube in which every channel is a multiple of 51.
TEST(GifPicture, TrueColourBitmapIsReducedToTheColourCube)
{
    TGIFPicture picture;
    picture.AssignImage(Gradient(40, 30));
    // The import yields exactly one frame, and the screen takes the bitmap's size.
    ASSERT_EQ(picture.Images().Count(), 1);
    EXPECT_EQ(picture.Width(), 40);
    EXPECT_EQ(picture.Height(), 30);
    TGIFSubImage* frame = picture.Images()[0];
    ASSERT_GT(frame->ColorMap().Count(), 0);
    for (int i = 0; i < frame->ColorMap().Count(); ++i) {
        const QRgb c = frame->ColorMap().Entry(i);
        // 255 / 51 = 5, so the only levels that pass are 0, 51, 102, 153, 204 and 255.
        EXPECT_EQ(qRed(c) % 51, 0);
        EXPECT_EQ(qGreen(c) % 51, 0);
        EXPECT_EQ(qBlue(c) % 51, 0);
    }
    // Written and read back pixel for pixel.
    Loaded again = LoadBytes(SaveBytes(picture));
    // Saving and then reloading must keep the reduced pixels exactly. Both sides are converted to
    // RGB32, so a difference in storage format alone cannot fail the check.
    ASSERT_EQ(again.error, "");
    EXPECT_EQ(again.picture->Bitmap().convertToFormat(QImage::Format_RGB32),
              picture.Bitmap().convertToFormat(QImage::Format_RGB32));
}

// An indexed bitmap with three colours already fits a GIF table, so its palette and its pixel
// indices are expected to carry over unchanged.
TEST(GifPicture, EightBitBitmapKeepsItsPalette)
{
    QImage image(5, 3, QImage::Format_Indexed8);
    image.setColorTable({qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, (x + y) % 3);
    TGIFPicture picture;
    picture.AssignImage(image);
    TGIFSubImage* frame = picture.Images()[0];
    EXPECT_EQ(frame->ColorMap().ToPalette(), image.colorTable());
    // Pixel (4,2) was set to (4 + 2) % 3 = 0 and pixel (1,0) to 1, which shows that the indices
    // are kept rather than remapped.
    EXPECT_EQ(frame->Pixel(4, 2), 0);
    EXPECT_EQ(frame->Pixel(1, 0), 1);
    EXPECT_EQ(picture.ToImage().convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
}

TEST(GifPicture, TransparentBitmapGetsATransparentIndex)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(qRgb(255, 0, 0));
    // Two fully transparent pixels on an otherwise opaque red image.
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    image.setPixel(2, 2, qRgba(0, 0, 0, 0));
    TGIFPicture picture;
    picture.AssignImage(image);
    TGIFSubImage* frame = picture.Images()[0];
    ASSERT_NE(frame->GraphicControlExtension(), nullptr);
    EXPECT_TRUE(frame->Transparent());
    const int index = frame->GraphicControlExtension()->TransparentColorIndex();
    // The transparent index is used at a masked pixel but not at an opaque one. Its table entry
    // holds the black RGB of the transparent pixels.
    EXPECT_EQ(frame->Pixel(1, 1), index);
    EXPECT_NE(frame->Pixel(0, 0), index);
    EXPECT_EQ(frame->ColorMap().Entry(index), qRgb(0, 0, 0));
    EXPECT_FALSE(frame->Mask().isNull());
}

TEST(GifPicture, TransparentBitmapOfExactly256ColoursGetsNoTransparency)
{
    QImage image(16, 17, QImage::Format_ARGB32);
    // The 16 by 16 opaque colours (i, 255 - i, i / 2) are all distinct and fill every one of the
    // 256 table slots. The extra row's RGB equals the entry for i = 0, so no slot is left free for
    // a transparent index.
    for (int i = 0; i < 16 * 16; ++i)
        image.setPixel(i % 16, i / 16, qRgb(i, 255 - i, i / 2));
    for (int x = 0; x < 16; ++x)
        image.setPixel(x, 16, qRgba(0, 255, 0, 0)); // colour 0, masked
    TGIFPicture picture;
    picture.Settings().ReductionMethod = 0; // keep the true colours
    picture.AssignImage(image);
    TGIFSubImage* frame = picture.Images()[0];
    EXPECT_EQ(frame->ColorMap().Count(), 256);
    // With the table full, the frame gets no graphic control extension at all, so the masked row
    // is not marked transparent.
    EXPECT_EQ(frame->GraphicControlExtension(), nullptr);
}

TEST(GifPicture, ImageBitmapShowsFrameZeroAtItsPlace)
{
    // A 2 by 2 frame is placed at (2,1) on a 6 by 4 screen. Its indices run row by row, so screen
    // points (2,1) and (3,2) are local (0,0) and (1,1), both index 1, and (3,1) is local (1,0),
    // index 2.
    const QByteArray file = Header(6, 4, 4) + Frame(2, 1, 2, 2, {1, 2, 3, 1}) + ";";
    Loaded loaded = LoadBytes(file);
    ASSERT_EQ(loaded.error, "");
    const QImage bitmap = loaded.picture->Bitmap();
    ASSERT_EQ(bitmap.size(), QSize(6, 4));
    // The expected greys stand for what the header's table holds at indices 1 and 2.
    EXPECT_EQ(bitmap.pixel(2, 1), qRgb(16, 16, 16));
    EXPECT_EQ(bitmap.pixel(3, 2), qRgb(16, 16, 16));
    EXPECT_EQ(bitmap.pixel(3, 1), qRgb(32, 32, 32));
}

TEST(GifPicture, ScreenCannotShrinkBelowItsFrames)
{
    const QByteArray file = Header(6, 4, 4) + Frame(2, 1, 2, 2, {1, 2, 3, 1}) + ";";
    Loaded loaded = LoadBytes(file);
    // clang-format off
    struct { int width, height; const char* message; } cases[] = {
        {3, 4, "Image width too small for contained frames"},
        {6, 2, "Image height too small for contained frames"},
    };
    // clang-format on
    for (const auto& c : cases) {
        try {
            loaded.picture->SetWidth(c.width);
            loaded.picture->SetHeight(c.height);
            ADD_FAILURE() << "no error";
        } catch (const GIFException& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Width 4 equals the frame's right edge exactly, so it is accepted.
    loaded.picture->SetWidth(4);
    EXPECT_EQ(loaded.picture->Width(), 4);
}

TEST(GifPicture, FrameOutsideTheScreenWidensItWithWarnings)
{
    TGIFPicture picture;
    QStringList warnings;
    // Unlike the setters, a frame that grows past the screen reports warnings at severity 1, and
    // the screen widens instead of throwing.
    picture.OnGIFWarning = [&warnings](TGIFItem*, int severity, const QString& message) {
        EXPECT_EQ(severity, 1);
        warnings.append(message);
    };
    picture.AssignImage(Gradient(4, 4));
    // A bitmap import that fits its own screen raises no warning.
    EXPECT_TRUE(warnings.isEmpty());
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    // The rect's right edge 2 + 4 = 6 exceeds width 4, and its height 5 exceeds 4. This gives the
    // width and height warnings, then the general one, and the screen grows to 6 by 5.
    frame->SetBoundsRect(QRect(2, 0, 4, 5));
    EXPECT_EQ(warnings,
              (QStringList{"Image width too small for contained frames", "Image height too small for contained frames",
                           "Image exceeds Logical Screen size"}));
    EXPECT_EQ(picture.Width(), 6);
    EXPECT_EQ(picture.Height(), 5);
}

TEST(GifPicture, OneFrameDrawStartsNoPainter)
{
    Loaded loaded = LoadBytes(ReadFileBytes(SharedGif("sample_1.gif")));
    QImage canvas(20, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        loaded.picture->Draw(painter, canvas.rect());
    }
    // A single frame is drawn directly, so no painter is started or kept.
    EXPECT_EQ(loaded.picture->PainterCount(), 0);
    EXPECT_EQ(loaded.picture->DrawPainter(), nullptr);
    // Point (0,0) of the canvas must show the same colour as the image bitmap, which means the
    // frame was drawn synchronously.
    EXPECT_EQ(canvas.pixel(0, 0), loaded.picture->Bitmap().pixel(0, 0));
}

TEST(GifPicture, AnimatedDrawStartsOnePainterAndShowsTheFirstFrame)
{
    Loaded loaded = LoadBytes(ReadFileBytes(SharedGif("sample_2_animation.gif")));
    TGIFPicture& picture = *loaded.picture;
    int changes = 0;
    picture.OnChange = [&changes] { ++changes; };
    picture.Settings().PlaybackSpeed = 0; // hold the first frame
    QImage canvas(11, 29, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    // Each pass opens a new QPainter, but the picture is expected to reuse one draw painter rather
    // than start one per call.
    for (int i = 0; i < 3; ++i) {
        QPainter painter(&canvas);
        picture.Draw(painter, canvas.rect());
    }
    EXPECT_EQ(picture.PainterCount(), 1);
    EXPECT_NE(picture.DrawPainter(), nullptr);
    // OnChange must have fired at least once during the draws.
    EXPECT_GE(changes, 1);
    const QImage first = picture.Images()[0]->Bitmap();
    EXPECT_EQ(canvas.pixel(5, 5), first.pixel(5, 5));
    // Stopping releases the painter, which resets both the count and DrawPainter.
    picture.StopAllPainters();
    EXPECT_EQ(picture.PainterCount(), 0);
    EXPECT_EQ(picture.DrawPainter(), nullptr);
}

TEST(GifPicture, AssignCopiesFramesAndSettings)
{
    Loaded loaded = LoadBytes(ReadFileBytes(SharedGif("welcome2.gif")));
    // Values chosen to differ from the defaults.
    loaded.picture->Settings().PaintOptions = 0x0123;
    loaded.picture->Settings().EncoderKind = 1;
    TGIFPicture copy;
    copy.Assign(loaded.picture.get());
    EXPECT_EQ(copy.Images().Count(), loaded.picture->Images().Count());
    EXPECT_EQ(copy.Settings().PaintOptions, 0x0123);
    // Assign carries PaintOptions across but not EncoderKind, so the copy keeps 0.
    EXPECT_EQ(copy.Settings().EncoderKind, 0);
    // The original is set to the same encoder so that both streams are written the same way before
    // they are compared byte for byte.
    loaded.picture->Settings().EncoderKind = 0;
    EXPECT_EQ(SaveBytes(copy), SaveBytes(*loaded.picture));
    // Assigning null clears the picture.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
}

TEST(GifPicture, PaletteWithoutAnyTableIsAnError)
{
    // The header has zero colours and the frame has no local table. Loading still succeeds, and
    // only asking for the palette throws.
    const QByteArray file = Header(2, 2, 0) + Frame(0, 0, 2, 2, {0, 0, 0, 0}) + ";";
    Loaded loaded = LoadBytes(file);
    ASSERT_EQ(loaded.error, "");
    try {
        loaded.picture->Palette();
        ADD_FAILURE() << "no error";
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), "No global or local color table defined");
    }
}

TEST(GifPicture, ClipboardCarriesTheGifStream)
{
    Loaded loaded = LoadBytes(ReadFileBytes(SharedGif("sample_2_animation.gif")));
    QMimeData data;
    loaded.picture->SaveToClipboardFormat(data);
    // The clipboard data carries both the raw GIF stream and a plain image.
    EXPECT_TRUE(data.hasFormat("image/gif"));
    EXPECT_TRUE(data.hasImage());
    // Reading back picks the GIF stream, so the result is a TGIFPicture with all three animation
    // frames.
    std::unique_ptr<TGraphic> back = LoadPictureFromClipboard(data);
    auto* gif = dynamic_cast<TGIFPicture*>(back.get());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->Images().Count(), 3);
    QMimeData empty;
    // Mime data with no picture yields null rather than throwing.
    EXPECT_EQ(LoadPictureFromClipboard(empty), nullptr);
}

TEST(PictureRegistry, FindsClassesByExtension)
{
    const TPictureFormat* gif = FindPictureFormat("gif");
    ASSERT_NE(gif, nullptr);
    // The stored extension is upper case, and the lookup ignores case and a leading dot.
    EXPECT_STREQ(gif->extension, "GIF");
    EXPECT_STREQ(gif->description, "GIF Image");
    EXPECT_EQ(FindPictureFormat(".Gif"), gif);
    EXPECT_NE(FindPictureFormat("jpg"), nullptr);
    EXPECT_NE(FindPictureFormat("BMP"), nullptr);
    EXPECT_NE(FindPictureFormat("png"), nullptr);
    // Formats that are not registered give null.
    EXPECT_EQ(FindPictureFormat("tif"), nullptr);
    // create builds a fresh instance of the registered class.
    EXPECT_NE(dynamic_cast<TGIFPicture*>(gif->create().get()), nullptr);
}

TEST(PictureRegistry, LoadsFilesByExtension)
{
    std::unique_ptr<TGraphic> gif = LoadPictureFromFile(SharedGif("porsche.gif"));
    EXPECT_NE(dynamic_cast<TGIFPicture*>(gif.get()), nullptr);
    EXPECT_EQ(gif->Width(), 320);

    QTemporaryDir dir;
    const QString bmp = dir.filePath("g.bmp");
    ASSERT_TRUE(Gradient(7, 5).save(bmp, "BMP"));
    std::unique_ptr<TGraphic> bitmap = LoadPictureFromFile(bmp);
    EXPECT_EQ(bitmap->ToImage().size(), QSize(7, 5));
    // A path to a file that does not exist throws EInvalidGraphic.
    EXPECT_THROW(LoadPictureFromFile(dir.filePath("x.png")), EInvalidGraphic);
    // A GIF under another extension is not read by the bitmap class.
    QFile::copy(SharedGif("sample_1.gif"), dir.filePath("s.bmp"));
    EXPECT_THROW(LoadPictureFromFile(dir.filePath("s.bmp")), EInvalidGraphic);
}

TEST(GifDriver, EncodesAndDescribes)
{
    const QString tool = QStringLiteral(MORVEL_BIN_DIR "/morvel-gif");
    // The test is skipped rather than failed when the command-line tool is absent.
    if (!QFile::exists(tool))
        GTEST_SKIP() << "morvel-gif not built";
    QTemporaryDir dir;
    QFile ppm(dir.filePath("in.ppm"));
    ASSERT_TRUE(ppm.open(QIODevice::WriteOnly));
    // A binary PPM header with a comment line, 2 by 1 pixels and a maximum value of 255, followed
    // by two 3-byte pixels: pure red, then pure blue.
    ppm.write("P6\n# two pixels\n2 1\n255\n");
    ppm.write(QByteArray("\xff\x00\x00\x00\x00\xff", 6));
    ppm.close();
    auto run = [&tool](const QStringList& arguments) {
        QProcess process;
        process.start(tool, arguments);
        // Waits at most 30000 ms. A non-zero exit reports stderr, and stdout is returned for
        // checking.
        process.waitForFinished(30000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    };
    run({"encode", dir.filePath("in.ppm"), dir.filePath("out.gif")});
    // The info command must print exactly these two lines for the encoded file.
    EXPECT_EQ(run({"info", dir.filePath("out.gif")}), QByteArray("2 1 0 -1\n0 0 2 1 0 0 -1 0\n"));
    run({"frames", dir.filePath("out.gif"), dir.filePath("f")});
    QFile frame(dir.filePath("f-0.ppm"));
    ASSERT_TRUE(frame.open(QIODevice::ReadOnly));
    // The extracted frame is written without the comment: 11 header bytes plus 6 pixel bytes make
    // 17, with the colours unchanged.
    EXPECT_EQ(frame.readAll(), QByteArray("P6\n2 1\n255\n\xff\x00\x00\x00\x00\xff", 17));
}

} // namespace
} // namespace morvel::gifcodec::test

namespace morvel::gifcodec::test {
namespace {

TEST(GifPicture, DitheredFramesUseTheColourCube)
{
    Loaded loaded = LoadBytes(ReadFileBytes(SharedGif("sample_1_trans.gif")));
    TGIFPicture& picture = *loaded.picture;
    picture.SetPaintOptions(kPaintDither); // dither on every screen
    // The dither flag alone is enough to turn dithering on.
    ASSERT_TRUE(picture.IsDithering());
    TGIFSubImage* frame = picture.Images()[0];
    const QImage bitmap = frame->Bitmap();
    // With dithering, the frame bitmap's first 216 colours (6 cube levels cubed) are the cube
    // palette rather than the file's colours, and the frame reports that palette too.
    EXPECT_EQ(bitmap.colorTable().mid(0, 216), MakeCubePalette());
    EXPECT_EQ(frame->Palette(), MakeCubePalette());
    // Transparent pixels are masked, the others are not.
    const QImage mask = frame->Mask();
    ASSERT_FALSE(mask.isNull());
    const int transparent = frame->GraphicControlExtension()->TransparentColorIndex();
    for (int y = 0; y < frame->Height(); ++y)
        for (int x = 0; x < frame->Width(); ++x)
            EXPECT_EQ(mask.pixelIndex(x, y) == 1, frame->Pixel(x, y) == transparent) << x << "," << y;
}

} // namespace
} // namespace morvel::gifcodec::test

/*
 * Tests image format sniffing, decoding from memory streams and from files, transparency masks and
 * conversion to the screen's colour depth. LoadImageFromStream and LoadImageFile take the
 * transparency mode by reference and may change it to match what the format offers. When the
 * bottom-left mode is kept, they fill a separate mask. Helpers build small pictures in memory,
 * encode them with Qt's writers and write them to a temporary folder, so each case decodes bytes
 * whose content is known. ConvertForScreen is checked against screens of 32, 8 and 4 bits.
 */
#include "htmlview/images/image_format.h"
#include "htmlview/images/image_loader.h"
#include "htmlview/images/mono_mask.h"
#include "htmlview/images/viewer_color_reduction.h"
#include "imaging/picture_limits.h"
#include "tests/common/test_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvel::htmlview;
using namespace morvel::testing;

namespace {

// A 4x3 green picture with two magenta pixels, one of them in the bottom-left corner, so a mask
// keyed on the bottom-left colour should cover both magenta pixels and no green one.
QImage TwoColourPicture()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(0, 2, qRgb(255, 0, 255)); // bottom-left
    image.setPixel(3, 0, qRgb(255, 0, 255));
    return image;
}

// Encodes the picture into memory with Qt's writer for the named format, so the tests get genuine
// file bytes without touching the disk.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Writes the bytes to a file of that name in the temporary folder and returns its path. WriteOnly
// truncates, so writing the same name again replaces the earlier file.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Reads a file from the shared test data folder named by MORVEL_SHARED_TESTDATA, joined with a
// slash.
QByteArray ReadShared(const char* relative)
{
    QFile file(QStringLiteral(MORVEL_SHARED_TESTDATA "/") + QString::fromLatin1(relative));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A 32-bit screen. ConvertForScreen leaves true-colour pictures unchanged for it, so the pixel
// checks below see decoded colours without any reduction.
const TScreenInfo TrueColour = MakeScreenInfo(32);

} // namespace

TEST(ImageFormat, Sniffing)
{
    struct Case {
        QByteArray Bytes;
        TImageFormat Format;
    };
    const Case cases[] = {
        {"GIF89a", ifGif89},
        {"GIF87a", ifGif87},
        {"GIF8", ifGif87},
        {"GIF8x", ifGif87},
        {"BMxx", ifBmp},
        {QByteArray("\x89PNG\r\n", 6), ifPng},
        {QByteArray("\xFF\xD8\xFF\xE0", 4), ifJpeg}, // JFIF
        {QByteArray("\xFF\xD8\xFF\xE1", 4), ifJpeg}, // Exif, as cameras write
        {QByteArray("\xFF\xD8\xFF\xEE", 4), ifJpeg}, // Adobe
        {QByteArray("\xFF\xD8\xFF\xDB", 4), ifJpeg}, // a quantisation table first
        {QByteArray("\xFF\xD8\xFF", 3), ifJpeg},
        {QByteArray("\xFF\xD8", 2), ifUnknown},
        {QByteArray("\xFF\xD9\xFF\xE0", 4), ifUnknown}, // end of image, not its start
        {"GIF", ifUnknown},
        {"", ifUnknown},
    };
    // Each case feeds its leading bytes to the sniffer. A GIF needs four bytes, and anything but
    // the GIF89a signature counts as GIF87. A JPEG needs its three-byte start, whatever marker
    // follows it. On a failure the bytes are printed in hex.
    for (const Case& c : cases)
        EXPECT_EQ(SniffImageFormat(reinterpret_cast<const uint8_t*>(c.Bytes.constData()), size_t(c.Bytes.size())),
                  c.Format)
            << c.Bytes.toHex().toStdString();
}

TEST(ImageLoader, StreamOfNineteenBytesOrFewerYieldsNoImage)
{
    const QByteArray bmp = Encode(TwoColourPicture(), "BMP");
    int transparent = trNone;
    QImage mask;
    // The stream has to hold more than nineteen bytes before any decoding is tried.
    const TMemoryStream nineteen(bmp.left(19));
    EXPECT_TRUE(LoadImageFromStream(&nineteen, transparent, mask, TrueColour).isNull());
    const TMemoryStream twenty(bmp.left(20)); // tried, but too short to decode
    EXPECT_TRUE(LoadImageFromStream(&twenty, transparent, mask, TrueColour).isNull());
    const TMemoryStream whole(bmp);
    const QImage image = LoadImageFromStream(&whole, transparent, mask, TrueColour);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(4, 3));
    // Masking to the low 24 bits compares the colour only and leaves the alpha byte out of the
    // check.
    EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFFu);
    // With trNone, no mask is made.
    EXPECT_TRUE(mask.isNull());
    // A null stream and an empty stream both give a null image.
    EXPECT_TRUE(LoadImageFromStream(nullptr, transparent, mask, TrueColour).isNull());
    const TMemoryStream empty;
    EXPECT_TRUE(LoadImageFromStream(&empty, transparent, mask, TrueColour).isNull());
}

TEST(ImageLoader, JpegWithAnyFirstMarkerLoads)
{
    const QByteArray jfif = Encode(TwoColourPicture(), "JPEG");
    ASSERT_TRUE(jfif.startsWith(QByteArray("\xFF\xD8\xFF\xE0", 4)));
    // A camera's file: the JFIF segment replaced by an Exif one.
    const int jfifLength = (uchar(jfif[4]) << 8) | uchar(jfif[5]);
    const QByteArray exif = QByteArray("\xFF\xD8\xFF\xE1\x00\x08\x45xif\x00\x00", 12) + jfif.mid(4 + jfifLength);
    for (const QByteArray& jpeg : {jfif, exif}) {
        // Starting from trLLCorner checks that the loader replaces the requested mode for JPEG
        // instead of keeping it.
        int transparent = trLLCorner;
        QImage mask;
        const TMemoryStream stream(jpeg);
        const QImage image = LoadImageFromStream(&stream, transparent, mask, TrueColour);
        ASSERT_FALSE(image.isNull()) << jpeg.left(4).toHex().toStdString();
        EXPECT_EQ(image.size(), QSize(4, 3));
        EXPECT_EQ(transparent, trNone); // JPEG has no transparency
        EXPECT_TRUE(mask.isNull());
    }
}

TEST(ImageLoader, StreamTakesBmpJpegAndPngNotGif)
{
    int transparent = trNone;
    QImage mask;
    const TMemoryStream gif(ReadShared("gif/sample_1.gif"));
    // A GIF given as a stream is refused, while the file route accepts GIF, as the transparency
    // test below shows.
    EXPECT_TRUE(LoadImageFromStream(&gif, transparent, mask, TrueColour).isNull());
    // Asking for the bottom-left mode on a PNG checks that the request is dropped: no mask comes
    // back.
    transparent = trLLCorner;
    const TMemoryStream png(Encode(TwoColourPicture(), "PNG"));
    const QImage image = LoadImageFromStream(&png, transparent, mask, TrueColour);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(1, 1), qRgb(10, 200, 30));
    EXPECT_EQ(transparent, trNone); // a PNG's own alpha decides
    EXPECT_TRUE(mask.isNull());
}

// Pages show photos upright and PNG pictures whole, on both ways in: the
// host's bytes and a file read by the document.
TEST(ImageLoader, PhotosStandAsTheirOrientationTagSays)
{
    const QTemporaryDir dir;
    for (const TOrientationCase& c : kOrientationCases) {
        // Each case encodes the same quadrant picture with a different orientation tag. Turned
        // cases swap 64x32 for 32x64, and the corner colours move as the case table lists.
        const QByteArray jpeg = JpegWithOrientation(QuadrantPicture(), c.Orientation);
        int transparent = trNone;
        QImage mask;
        const TMemoryStream stream(jpeg);
        const QImage fromStream = LoadImageFromStream(&stream, transparent, mask, TrueColour);
        // The same bytes also go through the file route, so both loaders have to apply the tag.
        // The single file name is overwritten on each pass.
        const QImage fromFile = LoadImageFile(WriteFile(dir, "photo.jpg", jpeg), transparent, mask, TrueColour);
        for (const QImage& image : {fromStream, fromFile}) {
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.size(), c.Turned ? QSize(32, 64) : QSize(64, 32)) << "orientation " << c.Orientation;
            // Corners are compared with NearColour because JPEG is lossy and shifts colours
            // slightly.
            const std::array<QRgb, 4> corners = CornerColours(image);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_TRUE(NearColour(corners[i], QuadrantColour(c.Corners[i])))
                    << "orientation " << c.Orientation << " corner " << i;
        }
    }
}

TEST(ImageLoader, PicturesPastThePixelLimitAreNotDecoded)
{
    // One column more than the limit divided by 4096, times 4096 rows, always gives a pixel count
    // just above MaxPagePicturePixels, whatever its value.
    const int width = int(morvel::MaxPagePicturePixels / 4096) + 1;
    // Both PNG and BMP are checked, so each decoder path has to apply the limit.
    for (const char* format : {"png", "bmp"}) {
        int transparent = trNone;
        QImage mask;
        const TMemoryStream stream(PictureClaimingSize(format, width, 4096));
        EXPECT_TRUE(LoadImageFromStream(&stream, transparent, mask, TrueColour).isNull()) << format;
    }
}

TEST(ImageLoader, PngAlphaIsKept)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    picture.setPixel(1, 1, qRgba(200, 10, 10, 255));
    const QTemporaryDir dir;
    int transparent = trNone;
    QImage mask;
    // Through the file route, a PNG keeps its alpha channel: the background reads alpha 0 and the
    // opaque pixel comes back exactly.
    const QImage image =
        LoadImageFile(WriteFile(dir, "alpha.png", Encode(picture, "PNG")), transparent, mask, TrueColour);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 1), qRgba(200, 10, 10, 255));
}

TEST(ImageLoader, BottomLeftPixelGivesTheMask)
{
    int transparent = trLLCorner;
    QImage mask;
    const TMemoryStream stream(Encode(TwoColourPicture(), "BMP"));
    const QImage image = LoadImageFromStream(&stream, transparent, mask, TrueColour);
    ASSERT_FALSE(image.isNull());
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(transparent, trLLCorner);
    // Both magenta pixels are transparent because the mask takes every pixel of the bottom-left
    // colour, not only that corner; the green pixel stays opaque.
    EXPECT_TRUE(IsMaskTransparent(mask, 0, 2));
    EXPECT_TRUE(IsMaskTransparent(mask, 3, 0));
    EXPECT_FALSE(IsMaskTransparent(mask, 1, 1));
}

TEST(ImageLoader, MakeMaskWithAGivenColour)
{
    // With the flag set and an explicit colour, the mask keys on green instead of the bottom-left
    // pixel, so the magenta corner stays opaque and the green pixels become transparent.
    const QImage mask = MakeMask(TwoColourPicture(), true, RGBToColor(10, 200, 30) | PaletteRelative);
    ASSERT_FALSE(mask.isNull());
    EXPECT_FALSE(IsMaskTransparent(mask, 0, 2));
    EXPECT_TRUE(IsMaskTransparent(mask, 1, 1));
    // A null picture gives a null mask.
    EXPECT_TRUE(MakeMask(QImage(), false, 0).isNull());
}

TEST(ImageLoader, FilesByContent)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QSize Size; // empty: no image
    };
    const Case cases[] = {
        {"a.bmp", Encode(TwoColourPicture(), "BMP"), QSize(4, 3)},
        {"a.jpg", Encode(TwoColourPicture(), "JPEG"), QSize(4, 3)},
        {"a.png", Encode(TwoColourPicture(), "PNG"), QSize(4, 3)},
        {"png.dat", Encode(TwoColourPicture(), "PNG"), QSize(4, 3)},           // by content, whatever the name
        {"anim.dat", ReadShared("gif/sample_2_animation.gif"), QSize(11, 29)}, // the first frame
        {"a.txt", "hello world, this is text", QSize()},
    };
    for (const Case& c : cases) {
        const QString path = WriteFile(dir, QString::fromLatin1(c.Name), c.Bytes);
        // The decoder is chosen from the content, not the extension, so a PNG named .dat loads and
        // plain text gives a null image.
        const QImage image = LoadImageFromFile(path, true, TrueColour);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.Size) << c.Name;
    }
    // A missing file gives a null image.
    EXPECT_TRUE(LoadImageFromFile(dir.filePath("missing.bmp"), true, TrueColour).isNull());
}

TEST(ImageLoader, LoadImageFileFindsTransparencyInTheFile)
{
    const QTemporaryDir dir;
    int transparent = trNone;
    QImage mask;
    // A missing file gives a null image.
    EXPECT_TRUE(LoadImageFile(dir.filePath("missing.gif"), transparent, mask, TrueColour).isNull());

    // A graphic control with transparency right after the global table.
    const QString gif = WriteFile(dir, "t.gif", ReadShared("gif/sample_1_trans.gif"));
    transparent = trNone;
    EXPECT_FALSE(LoadImageFile(gif, transparent, mask, TrueColour).isNull());
    // The mode is raised from trNone to trGif from the file's own data.
    EXPECT_EQ(transparent, trGif);

    // Its graphic control follows a comment: not found.
    const QString late = WriteFile(dir, "x.gif", ReadShared("gif/x-trans.gif"));
    transparent = trNone;
    EXPECT_FALSE(LoadImageFile(late, transparent, mask, TrueColour).isNull());
    // The picture still loads; only the detection of its transparency fails.
    EXPECT_EQ(transparent, trNone);

    const QString bmp = WriteFile(dir, "c.bmp", Encode(TwoColourPicture(), "BMP"));
    // For a BMP file, the bottom-left request works as on the stream route and gives a mask with
    // that corner transparent.
    transparent = trLLCorner;
    const QImage image = LoadImageFile(bmp, transparent, mask, TrueColour);
    ASSERT_FALSE(image.isNull());
    ASSERT_FALSE(mask.isNull());
    EXPECT_TRUE(IsMaskTransparent(mask, 0, 2));

    // An indexed picture whose first palette entry is fully transparent, filled with that entry
    // everywhere, so the saved PNG carries transparency through its palette.
    QImage transparentPng(2, 2, QImage::Format_Indexed8);
    transparentPng.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 255)});
    transparentPng.fill(0);
    const QString png = WriteFile(dir, "t.png", Encode(transparentPng, "PNG"));
    transparent = trNone;
    const QImage pngImage = LoadImageFile(png, transparent, mask, TrueColour);
    ASSERT_FALSE(pngImage.isNull());
    // trPng records that the PNG itself is transparent.
    EXPECT_EQ(transparent, trPng);
    EXPECT_EQ(qAlpha(pngImage.pixel(0, 0)), 0); // the transparent entry shows through
}

TEST(ImageLoader, ConvertForScreen)
{
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    indexed.fill(1);
    QImage rgb24(3, 2, QImage::Format_RGB888);
    rgb24.fill(qRgb(1, 2, 3));

    // True colour: 24-bit pictures pass unchanged, palette pictures widen.
    EXPECT_EQ(ConvertForScreen(rgb24, TrueColour), rgb24);
    // Checking the format as well confirms that the 24-bit picture is passed through and not
    // widened to RGB32.
    EXPECT_EQ(ConvertForScreen(rgb24, TrueColour).format(), QImage::Format_RGB888);
    const QImage widened = ConvertForScreen(indexed, TrueColour);
    EXPECT_EQ(widened.format(), QImage::Format_RGB32);
    // Every pixel of the palette picture uses index 1, so the widened pixel carries that entry's
    // colour.
    EXPECT_EQ(widened.pixel(2, 1) & 0xFFFFFF, qRgb(200, 100, 50) & 0xFFFFFFu);

    // 8 bits: the viewer palette; 4 bits: the 20 static colours.
    const TScreenInfo eight = MakeScreenInfo(8);
    const QImage onEight = ConvertForScreen(rgb24, eight);
    EXPECT_EQ(onEight.format(), QImage::Format_Indexed8);
    // Reducing to 8 bits gives a full 256-entry palette, and the result counts as device format,
    // so converting it again returns it unchanged.
    EXPECT_EQ(onEight.colorCount(), 256);
    EXPECT_TRUE(IsDeviceFormat(onEight, eight));
    EXPECT_EQ(ConvertForScreen(onEight, eight), onEight);
    const TScreenInfo four = MakeScreenInfo(4);
    const QImage onFour = ConvertForScreen(rgb24, four);
    EXPECT_EQ(onFour.colorCount(), 20);
}

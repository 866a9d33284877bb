// Photos as cameras take them: 48 and 200 megapixels show in the picture
// pane at their own size and fitted to the window; a picture that claims
// more pixels than a picture may have, pixels that would take more than
// one may, or more than reading one may take with its decoder's own memory,
// is refused with its size and why, never as a wrong format; transparency is blended over the pane's background; and a
// page's picture file too big for any page shows as missing, unread.
#include "tests/app/image_request_spy.h"
#include "tests/app/view_fixture.h"
#include "tests/common/hostile_gifs.h"
#include "tests/common/quadrant_jpeg.h"
#include "tests/common/test_pictures.h"

#include <QLabel>
#include <QScrollArea>

#include <fstream>
#include <map>
#include <unistd.h>

namespace morvel::test {
namespace {

using testing::NearColour;
using testing::QuadrantAt;

constexpr int kTriangle = 4; // a filter row: the fit goes through the filtered resize
// Past what any page's picture file may have: 256 MiB.
constexpr long long kPastPagePictureFile = (256LL << 20) + 1;

// What this process has read so far, through every read call of any thread.
long long bytesRead()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return -1;
}

using PhotosInThePane = ViewFixture;

TEST_F(PhotosInThePane, CameraPhotosShowFittedAndAtTheirOwnSize)
{
    struct Case {
        const char* why;
        int width, height;
    };
    const Case cases[] = {
        {"a phone's 48-megapixel mode", 8000, 6000},
        {"a 200-megapixel sensor", 16320, 12240},
    };
    const std::string name = plain("photo.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(testing::WriteQuadrantJpeg(name, c.width, c.height));
        messages.clear();
        form->Options() = {.ZoomOutToFit = true, .ResampleFilterIndex = kTriangle};
        form->ViewFile(name);
        ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
        const TShownPicture& picture = form->Core().Picture();
        ASSERT_EQ(picture.Original().size(), QSize(c.width, c.height));
        ASSERT_TRUE(waitForZoom());

        // Fitted: the whole photo in sight, each quadrant where it belongs.
        QLabel* image = form->PicturePane()->Image1();
        const QSize fitted = picture.Zoomed().size();
        EXPECT_TRUE(image->isVisible());
        EXPECT_EQ(image->size(), fitted);
        EXPECT_LE(fitted.width(), form->PicturePane()->width());
        EXPECT_LE(fitted.height(), form->PicturePane()->height());
        EXPECT_EQ(form->StatusText(1),
                  QStringLiteral("%1x%2( %3x%4)").arg(c.width).arg(c.height).arg(fitted.width()).arg(fitted.height()));
        const QImage seen = image->grab().toImage();
        for (const QPoint at : {QPoint(1, 1), QPoint(3, 1), QPoint(1, 3), QPoint(3, 3)}) {
            const int x = fitted.width() * at.x() / 4;
            const int y = fitted.height() * at.y() / 4;
            EXPECT_TRUE(NearColour(seen.pixel(x, y), QuadrantAt(x, y, fitted.width(), fitted.height())))
                << "fitted, at " << x << ", " << y;
        }

        // At its own size: the far corner drawn as the photo has it.
        form->Options() = {};
        form->FormResize();
        EXPECT_EQ(image->size(), QSize(c.width, c.height));
        const QRect corner(c.width - 16, c.height - 16, 16, 16);
        EXPECT_TRUE(NearColour(image->grab(corner).toImage().pixel(8, 8),
                               QuadrantAt(corner.x(), corner.y(), c.width, c.height)));

        form->ViewFile(plain("a.txt")); // the photo goes before the next one comes
    }
}

TEST_F(PhotosInThePane, APictureClaimingMoreThanAPictureMayTakeIsRefusedWithItsSize)
{
    constexpr const char* kPastTheLimit = "more than the 268 megapixels a picture may have";
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* size;
        const char* why = kPastTheLimit;
    };
    const Case cases[] = {
        {"huge.png", testing::PictureClaimingSize("png", 100000, 100000), "100000 \u00D7 100000"},
        {"huge.bmp", testing::PictureClaimingSize("bmp", 100000, 100000), "100000 \u00D7 100000"},
        {"huge.jpg", testing::PictureClaimingSize("jpeg", 65000, 65000), "65000 \u00D7 65000"},
        {"huge.gif", ReadHostileGif(kHostileGifs[0]), "65535 \u00D7 65535"},
        // Just past the limit, in a size a camera could come to.
        {"wide.png", testing::PictureClaimingSize("png", 16385, 16384), "16385 \u00D7 16384"},
        // Within the limit, but its 16-bit channels would take 1.2 GB, more
        // than the reader may make, whatever memory is free.
        {"deep.png", testing::PictureClaimingSize("png", 12288, 12288, QImage::Format_RGBA64), "12288 \u00D7 12288",
         "whose 64-bit pixels would take 1152 MB, more than the 1024 MB its reader may take"},
        // A few hundred bytes within the limit, whose decoder would keep the
        // coefficients of all its claimed pixels beside them.
        {"claimed.jpg", testing::ProgressiveJpegClaimingSize(20000, 13421, 6), "20000 \u00D7 13421",
         "which would take 1793 MB to read (769 MB of it the decoder's), more than the 1536 MB reading a picture "
         "may take"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(c.bytes.isEmpty());
        writeFile(plain(c.file), c.bytes.toStdString());
        messages.clear();
        form->ViewFile(plain(c.file));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].toStdString(), std::string(c.file) + " is " + c.size + " pixels, " + c.why);
        EXPECT_TRUE(form->Core().Picture().Original().isNull());
    }
}

TEST_F(PhotosInThePane, TransparencyIsBlendedOverThePanesBackground)
{
    QImage halfRed(8, 8, QImage::Format_ARGB32);
    halfRed.fill(qRgba(255, 0, 0, 161)); // 63 % red
    writeFile(plain("half.png"), testing::detail::Encoded(halfRed, "png").toStdString());
    form->ViewFile(plain("half.png"));
    ASSERT_TRUE(messages.empty());
    const auto* area = form->findChild<QScrollArea*>(QStringLiteral("PictureArea"));
    ASSERT_NE(area, nullptr);
    const QColor background = area->palette().color(QPalette::Window);
    const auto blend = [](int over, int under) { return (over * 161 + under * (255 - 161)) / 255; };
    const QRgb seen = form->PicturePane()->Image1()->grab().toImage().pixel(4, 4);
    EXPECT_NEAR(qRed(seen), blend(255, background.red()), 1);
    EXPECT_NEAR(qGreen(seen), blend(0, background.green()), 1);
    EXPECT_NEAR(qBlue(seen), blend(0, background.blue()), 1);
}

TEST_F(PhotosInThePane, APagesPictureFileTooBigForAnyPageIsMissingUnread)
{
    writeFile(plain("big.htm"), "<img src=\"huge.jpg\">big");
    writeFile(plain("huge.jpg"), pictureBytes("JPG", 8, 8));
    // Sparse: the file claims its size without taking the disk.
    ASSERT_EQ(::truncate(plain("huge.jpg").c_str(), kPastPagePictureFile), 0);
    std::map<std::string, htmlview::TImageAnswer::TKind> answers;
    TImageRequestSpy spy(
        *form->PageViewer1(), form->Core(),
        [&](const std::string& src, const htmlview::TImageAnswer& answer) { answers[src] = answer.Kind; });
    const long long before = bytesRead();
    form->ViewFile(plain("big.htm"));
    const long long read = bytesRead() - before;
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.begin()->second, htmlview::TImageAnswer::iaNone);
    EXPECT_LT(read, 16 << 20) << "the picture's file was read";
}

} // namespace
} // namespace morvel::test

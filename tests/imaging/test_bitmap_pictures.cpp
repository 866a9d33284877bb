// Bitmap pictures through Qt's image reader: PNG beside JPEG and BMP, a
// photo turned upright by its orientation tag, and the shared pixel limit.

#include "tests/common/test_pictures.h"

#include "imaging/graphic_errors.h"
#include "imaging/picture_limits.h"
#include "imaging/picture_registry.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

using namespace morvel::testing;

std::unique_ptr<TGraphic> Load(QByteArray bytes, const char* extension)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadPictureFromStream(buffer, QString::fromLatin1(extension));
}

TEST(BitmapPictures, PngLoadsAsJpegAndBmpDo)
{
    for (const char* format : {"png", "jpeg", "bmp"}) {
        const std::unique_ptr<TGraphic> picture = Load(detail::Encoded(QuadrantPicture(), format), format);
        ASSERT_NE(picture, nullptr) << format;
        EXPECT_EQ(QSize(picture->Width(), picture->Height()), QSize(64, 32)) << format;
        const std::array<QRgb, 4> corners = CornerColours(picture->ToImage());
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(NearColour(corners[size_t(i)], QuadrantColour(i))) << format << " corner " << i;
    }
    // Read as the extension says, never by guessing: a PNG named .jpg is no JPEG.
    EXPECT_THROW(Load(detail::Encoded(QuadrantPicture(), "png"), "jpg"), EInvalidGraphic);
}

TEST(BitmapPictures, PhotosStandAsTheirOrientationTagSays)
{
    for (const TOrientationCase& c : kOrientationCases) {
        const std::unique_ptr<TGraphic> picture = Load(JpegWithOrientation(QuadrantPicture(), c.Orientation), "jpg");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(QSize(picture->Width(), picture->Height()), c.Turned ? QSize(32, 64) : QSize(64, 32))
            << "orientation " << c.Orientation;
        const std::array<QRgb, 4> corners = CornerColours(picture->ToImage());
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(NearColour(corners[i], QuadrantColour(c.Corners[i])))
                << "orientation " << c.Orientation << " corner " << i;
    }
}

TEST(BitmapPictures, HeadersClaimingTooManyPixelsAreRefusedWithTheReason)
{
    // Past the limit, yet within what Qt itself would allocate.
    const int width = int(MaxPicturePixels / 4096) + 1;
    for (const char* format : {"png", "bmp"}) {
        try {
            Load(PictureClaimingSize(format, width, 4096), format);
            ADD_FAILURE() << format << ": no error";
        } catch (const EInvalidGraphic& error) {
            EXPECT_NE(std::string(error.what()).find("larger than the limit"), std::string::npos)
                << format << ": " << error.what();
        }
    }
}

} // namespace
} // namespace morvel

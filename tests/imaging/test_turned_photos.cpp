// A photo that its orientation tag turns stands as Qt's own turn stands it,
// pixel for pixel, also when it is big enough to be turned a band of rows at
// a time (forced here on a small photo by a small band); a progressive one,
// whose decoder would decode it whole for every band, is then read once and
// turned after.

#include "imaging/limited_image_reader.h"
#include "tests/common/test_pictures.h"
#include "tests/imaging/imaging_fixtures.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

using testing::JpegWithOrientation;

// Bytes in memory that count what is read of them. Not a QBuffer: Qt's JPEG
// reader takes a QBuffer's bytes without reading them.
class TCountingStream : public QIODevice {
public:
    explicit TCountingStream(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return bytes_.size(); }
    qint64 Read() const noexcept { return read_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, bytes_.size() - pos());
        std::copy_n(bytes_.constData() + pos(), count, data);
        read_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

QImage turnedByQt(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    return reader.read();
}

TEST(TurnedPhotos, StandAsQtTurnsThemWholeOrBandByBand)
{
    // Odd sizes, so that the bands and JPEG's 16-pixel blocks do not meet.
    const QImage colour = test::NoisePicture(45, 29, 7, QImage::Format_RGB32);
    const QImage grey = colour.convertToFormat(QImage::Format_Grayscale8);
    const struct {
        const char* what;
        QImage picture;
        bool progressive;
    } pictures[] = {
        {"colour", colour, false},
        {"grey", grey, false},
        {"colour, progressive", colour, true},
        {"grey, progressive", grey, true},
    };
    const struct {
        const char* what;
        int64_t bandPixels;
        bool banded; // for a quarter turn
    } roads[] = {
        {"whole", kTurnBandPixels, false},
        {"in bands of 4 rows and a last of 1", 45 * 4, true},
        {"in bands of one row", 1, true},
    };
    for (const auto& p : pictures)
        for (const auto& road : roads)
            for (int orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(std::string(p.what) + ", " + road.what + ", orientation " + std::to_string(orientation));
                const QByteArray jpeg = JpegWithOrientation(p.picture, orientation, p.progressive);
                const QImage expected = turnedByQt(jpeg);
                ASSERT_FALSE(expected.isNull());
                TCountingStream stream(jpeg);
                QString error;
                const QImage image = ReadLimitedImage(stream, "jpeg", &error, MaxPicturePixels, road.bandPixels);
                ASSERT_FALSE(image.isNull()) << error.toStdString();
                EXPECT_EQ(image.format(), expected.format());
                EXPECT_EQ(image.size(), expected.size());
                EXPECT_TRUE(image == expected) << "the pixels differ";
                // Each band is read by a reader of its own, from the start.
                const bool quarter = orientation >= 5;
                if (road.banded && quarter && !p.progressive)
                    EXPECT_GT(stream.Read(), 2 * jpeg.size());
                else
                    EXPECT_LE(stream.Read(), 2 * jpeg.size());
            }
}

TEST(TurnedPhotos, AProgressivePhotoTurnedAfterReadingGivesItsRowsBackOnlyOncePlaced)
{
    // Taller than a page of pixels, so that its rows go back to the system
    // band by band while the turn goes on.
    const QImage picture = test::NoisePicture(97, 2500, 11, QImage::Format_RGB32);
    for (const int orientation : {5, 6, 7, 8}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const QByteArray jpeg = JpegWithOrientation(picture, orientation, true);
        TCountingStream stream(jpeg);
        QString error;
        const QImage image = ReadLimitedImage(stream, "jpeg", &error, MaxPicturePixels, 97 * 16);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_TRUE(image == turnedByQt(jpeg)) << "the pixels differ";
        EXPECT_LE(stream.Read(), 2 * jpeg.size()) << "decoded more than once";
    }
}

} // namespace
} // namespace morvel

// A progressive JPEG is decoded scan by scan, and a small file can hold
// tens of thousands of scans: past kMaxJpegScans the reader refuses it
// before decoding, from memory and from a file alike. Its decoder keeps the
// coefficients of the whole picture, told from the frame header: past what
// reading a picture may take, a few hundred bytes are refused unread.

#include "imaging/limited_image_reader.h"
#include "tests/common/test_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morvel {
namespace {

int scansIn(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return CountJpegScans(buffer);
}

TEST(JpegScans, AreCountedFromTheMarkers)
{
    const QByteArray jpeg = testing::ProgressiveJpeg();
    const int scans = scansIn(jpeg);
    EXPECT_GT(scans, 2) << "a progressive picture has several scans";
    EXPECT_EQ(scansIn(testing::JpegWithScans(jpeg, 50)), 50);

    // Fed a byte at a time, the count is the same.
    TJpegScanCounter counter;
    for (const char byte : jpeg)
        counter.Feed(&byte, 1);
    EXPECT_EQ(counter.Scans(), scans);
}

TEST(JpegScans, PastTheLimitThePictureIsRefusedBeforeDecoding)
{
    const QByteArray jpeg = testing::ProgressiveJpeg();
    QTemporaryDir dir;
    for (const int scans : {kMaxJpegScans, kMaxJpegScans + 1, 20000}) {
        const QByteArray bytes = testing::JpegWithScans(jpeg, scans);
        QFile file(dir.filePath(QString::number(scans) + ".jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        for (QIODevice* stream : {static_cast<QIODevice*>(&buffer), static_cast<QIODevice*>(&file)}) {
            SCOPED_TRACE(std::to_string(scans) + (stream == &file ? " scans, from a file" : " scans, from memory"));
            QString error;
            const QImage image = ReadLimitedImage(*stream, "jpeg", &error);
            if (scans <= kMaxJpegScans) {
                EXPECT_FALSE(image.isNull()) << error.toStdString();
                EXPECT_EQ(image.size(), QSize(16, 16));
            } else {
                EXPECT_TRUE(image.isNull());
                EXPECT_TRUE(error.contains(QStringLiteral("scans"))) << error.toStdString();
            }
        }
    }
}

TEST(JpegScans, TheDecodersCoefficientsAreToldFromTheFrameHeader)
{
    struct Case {
        const char* why;
        QByteArray jpeg;
        std::int64_t bytes;
    };
    QImage flat(16, 16, QImage::Format_RGB32);
    flat.fill(qRgb(100, 150, 200));
    const Case cases[] = {
        {"one scan: decoded row by row, no coefficients kept", testing::detail::Encoded(flat, "jpeg"), 0},
        // Luma in 2 x 2 blocks, each chroma in one (sampled half as finely
        // both ways), 128 bytes a block.
        {"progressive", testing::ProgressiveJpeg(flat), 6 * 128},
        // 2500 x 1678 blocks of luma, 1250 x 839 of each chroma.
        {"progressive, claiming 20000 x 13421", testing::ProgressiveJpegClaimingSize(20000, 13421, 6),
         (2500LL * 1678 + 2 * 1250LL * 839) * 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TJpegScanCounter whole;
        whole.Feed(c.jpeg.constData(), c.jpeg.size());
        EXPECT_EQ(JpegCoefficientBytes(whole.Frame(), whole.Scans()), c.bytes);
        // Fed a byte at a time, the frame is the same.
        TJpegScanCounter bytewise;
        for (const char byte : c.jpeg)
            bytewise.Feed(&byte, 1);
        EXPECT_EQ(JpegCoefficientBytes(bytewise.Frame(), bytewise.Scans()), c.bytes);
    }
}

TEST(JpegScans, AProgressivePictureWhoseCoefficientsPassTheBoundIsRefusedUnread)
{
    QBuffer buffer;
    buffer.setData(testing::ProgressiveJpegClaimingSize(20000, 13421));
    buffer.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_TRUE(ReadLimitedImage(buffer, "jpeg", &error).isNull());
    EXPECT_EQ(error.toStdString(),
              "Picture of 20000 x 13421 pixels would take 1792 MB to read, more than the limit of 1536 MB");
}

} // namespace
} // namespace morvel

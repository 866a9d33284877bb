// A progressive JPEG is decoded scan by scan, and a small file can hold
// tens of thousands of scans: past kMaxJpegScans the reader refuses it
// before decoding, from memory and from a file alike.

#include "imaging/limited_image_reader.h"
#include "tests/common/test_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morvel {
namespace {

QByteArray progressiveJpeg()
{
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, 128));
    return testing::ProgressiveJpeg(image);
}

int scansIn(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return CountJpegScans(buffer);
}

TEST(JpegScans, AreCountedFromTheMarkers)
{
    const QByteArray jpeg = progressiveJpeg();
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
    const QByteArray jpeg = progressiveJpeg();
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

} // namespace
} // namespace morvel

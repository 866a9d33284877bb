// The picture pane's decoder reads through a stream whose reads fail once
// the program no longer wants the picture: from then on the decoder is
// given nothing more, and it returns instead of going on scan after scan.

#include "app/core/cancellable_stream.h"
#include "imaging/limited_image_reader.h"
#include "tests/common/test_pictures.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

// Cancels itself at the first read of the decode (the second pass over the
// bytes, after the scans were counted) past At, and counts what it hands
// out from then on.
class TCancelledDuringDecode : public TCancellableStream {
public:
    TCancelledDuringDecode(const QByteArray& bytes, qint64 maxPiece, qint64 at)
        : TCancellableStream(bytes.constData(), bytes.size(), maxPiece), at_(at)
    {}

    qint64 readsAfterCancel = 0;
    qint64 bytesAfterCancel = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        decoding_ = decoding_ || pos() < last_;
        last_ = pos();
        if (decoding_ && pos() >= at_)
            Cancel();
        const bool cancelled = Cancelled();
        const qint64 got = TCancellableStream::readData(data, maxSize);
        if (cancelled) {
            ++readsAfterCancel;
            bytesAfterCancel += std::max<qint64>(got, 0);
        }
        return got;
    }

private:
    qint64 at_;
    qint64 last_ = 0;
    bool decoding_ = false;
};

TEST(CancellableStream, ReadsItsBytesInPiecesAndNothingOnceCancelled)
{
    const QByteArray bytes = "0123456789";
    TCancellableStream stream(bytes.constData(), bytes.size(), 4);
    EXPECT_EQ(stream.size(), 10);
    EXPECT_EQ(stream.read(100), "0123");
    EXPECT_EQ(stream.read(100), "4567");
    EXPECT_TRUE(stream.seek(1));
    EXPECT_EQ(stream.read(2), "12");
    stream.Cancel();
    EXPECT_TRUE(stream.Cancelled());
    char byte = 0;
    EXPECT_EQ(stream.read(&byte, 1), -1);
    EXPECT_EQ(stream.write("x", 1), -1);
}

TEST(CancellableStream, ADecodeCancelledAmongItsScansAsksForNothingMore)
{
    QImage flat(1000, 1000, QImage::Format_RGB32);
    flat.fill(qRgb(90, 140, 200));
    const QByteArray jpeg = testing::JpegWithScans(testing::ProgressiveJpeg(flat), kMaxJpegScans);
    // A quarter of the scans in: the rest would take the decoder far longer.
    qsizetype quarter = 0;
    for (int scan = 0; scan < kMaxJpegScans / 4; ++scan)
        quarter = jpeg.indexOf(QByteArray("\xFF\xDA", 2), quarter + 1);
    TCancelledDuringDecode stream(jpeg, 64, quarter);
    ReadLimitedImage(stream, "jpeg");
    EXPECT_TRUE(stream.Cancelled()) << "the decode did not read as far as the cancel";
    EXPECT_EQ(stream.bytesAfterCancel, 0);
    EXPECT_LE(stream.readsAfterCancel, 2) << "the decoder kept asking";
}

} // namespace
} // namespace morvel

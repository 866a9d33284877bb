// One pixel limit for every picture path: the GIF reader and both resizes
// refuse a picture past it before allocating, and say why.

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstdint>
#include <string>

#include "gif_builder.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/picture_limits.h"
#include "imaging/resample.h"
#include "tests/common/hostile_gifs.h"

namespace morvel {
namespace {

// Just past the limit, in sides a GIF can state: 32769 x 8192 (a one-bit
// picture of about 32 MB).
constexpr int kPastHeight = 8192;
// Integer division rounds down, so adding 1 puts width × 8192 between 1 and 8192 pixels over
// MaxPicturePixels.
constexpr int kPastWidth = int(MaxPicturePixels / kPastHeight) + 1;

TEST(PictureLimit, CountsWithoutOverflow)
{
    struct Case {
        int64_t width, height;
        bool within;
    };
    // Zero and negative sides count as within, and so does the limit itself, but one pixel more
    // does not. The last two rows have products that would not fit in int64, and the check must
    // still answer false.
    const Case cases[] = {
        {0, 0, true},
        {-5, 1 << 30, true},
        {1, MaxPicturePixels, true},
        {MaxPicturePixels, 1, true},
        {1, MaxPicturePixels + 1, false},
        {MaxPicturePixels / 4096, 4096, true},
        {kPastWidth, kPastHeight, false},
        {65536, 65536, false},
        {int64_t(1) << 40, int64_t(1) << 40, false}, // the product would overflow
        {INT64_MAX, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithinPictureLimit(c.width, c.height), c.within) << c.width << " x " << c.height;
}

TEST(PictureLimit, CheckNamesTheSizeAndTheLimit)
{
    // (MaxPicturePixels / 4096) × 4096 is at most the limit, so no exception is expected.
    EXPECT_NO_THROW(CheckPictureSize(MaxPicturePixels / 4096, 4096));
    try {
        CheckPictureSize(65536, 65536);
        ADD_FAILURE() << "no error";
    } catch (const EGraphicError& error) {
        // The expected text is built from MaxPicturePixels, so it follows any change to the
        // constant.
        EXPECT_EQ(std::string(error.what()), "Picture of 65536 x 65536 pixels is larger than the limit of " +
                                                 std::to_string(MaxPicturePixels) + " pixels");
    }
}

TEST(PictureLimit, EveryFilterRowRefusesASourceOrDestinationPastTheLimit)
{
    // Format_Mono holds one bit per pixel, so a picture just past the limit still fits in memory
    // and can be handed to the resize.
    QImage huge(kPastWidth, kPastHeight, QImage::Format_Mono);
    ASSERT_FALSE(huge.isNull());
    huge.fill(0);
    for (size_t row = 0; row < ResamplingFilterTable.size(); ++row) {
        const ResamplingFilter& filter = ResamplingFilterTable[row];
        QImage src = huge;
        QImage dst(3, 2, QImage::Format_RGB32);
        dst.fill(Qt::red);
        const QImage before = dst;
        // An unchanged destination and an unchanged source format show that the refusal comes
        // before either is converted or written.
        EXPECT_THROW(ResampleBitmap(src, dst, filter.kernel, filter.support), EGraphicError) << filter.name;
        EXPECT_EQ(dst, before) << filter.name;
        EXPECT_EQ(src.format(), QImage::Format_Mono) << filter.name;

        QImage small(3, 2, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QImage target = huge;
        // The same refusal applies when the oversized picture is the destination and the source is
        // small.
        EXPECT_THROW(ResampleBitmap(small, target, filter.kernel, filter.support), EGraphicError) << filter.name;
        EXPECT_EQ(target.format(), QImage::Format_Mono) << filter.name;
        EXPECT_EQ(small.format(), QImage::Format_RGB32) << filter.name;
    }
}

TEST(PictureLimit, TwoPassRefusesAWorkBitmapPastTheLimit)
{
    // Destination and source each within the limit, but the work bitmap
    // (destination width x source height) is not.
    QImage src(1, kPastHeight, QImage::Format_Mono);
    src.fill(0);
    QImage dst(kPastWidth, 1, QImage::Format_Mono);
    dst.fill(0);
    // 1 × 8192 and kPastWidth × 1 are each far within the limit. The work bitmap of kPastWidth ×
    // 8192 is past it, so the refusal must come from that product.
    EXPECT_THROW(ResampleBitmap(src, dst, TriangleKernel, 1.0f), EGraphicError);
    EXPECT_EQ(dst.format(), QImage::Format_Mono);
}

QString LoadError(const QByteArray& file)
{
    QByteArray copy = file;
    // QBuffer needs a non-const QByteArray pointer, hence the local copy, which lives as long as
    // the buffer.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    gifcodec::TGIFPicture picture;
    try {
        picture.LoadFromStream(buffer);
    } catch (const std::exception& error) {
        // The message of any std::exception is returned; an empty string means the load succeeded.
        return QString::fromUtf8(error.what());
    }
    return {};
}

TEST(PictureLimit, GifReaderStartsFromTheSharedLimit)
{
    // The GIF reader's own limit starts equal to the shared one.
    EXPECT_EQ(gifcodec::GIFPixelLimit(), MaxPicturePixels);
    using gifcodec::test::Bytes;
    using gifcodec::test::Word;
    // One frame claiming just past the limit: refused before its pixels are
    // allocated (the data that follows is never read).
    const QByteArray file = gifcodec::test::Header(1, 1, 4) + Bytes({','}) + Word(0) + Word(0) + Word(kPastWidth) +
                            Word(kPastHeight) + Bytes({0, 2, 0, ';'});
    // After the descriptor come only flags 0, a code size, a block terminator and the trailer. The
    // refusal can therefore come only from the declared size.
    EXPECT_EQ(LoadError(file), "Invalid image dimensions");
}

TEST(PictureLimit, GifReaderRefusesEveryDeclaredSizePastTheLimit)
{
    for (const test::THostileGif& gif : test::kHostileGifs) {
        const QByteArray bytes = test::ReadHostileGif(gif);
        ASSERT_FALSE(bytes.isEmpty()) << gif.file;
        EXPECT_EQ(LoadError(bytes), "Invalid image dimensions") << gif.why;
    }
}

TEST(PictureLimit, GifReaderCountsEveryFrameAlreadyLoaded)
{
    const int64_t saved = gifcodec::GIFPixelLimit();
    // With a limit of 10, two 2 × 2 frames make 8 pixels and load, while a third brings the total
    // to 12 and is refused. The count therefore spans frames.
    gifcodec::SetGIFPixelLimit(10);
    const QByteArray frame = gifcodec::test::Frame(0, 0, 2, 2, {0, 1, 2, 3});
    const QByteArray head = gifcodec::test::Header(2, 2, 4);
    EXPECT_EQ(LoadError(head + frame + frame + ";"), QString());
    EXPECT_EQ(LoadError(head + frame + frame + frame + ";"), "Invalid image dimensions");
    // EXPECT failures do not return early, so the saved limit is always restored for later tests.
    gifcodec::SetGIFPixelLimit(saved);
}

} // namespace
} // namespace morvel

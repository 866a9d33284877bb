// The filtered two-pass resize against a plain reference written from its
// definition: per-axis scale, contributors with truncated 16.16 weights
// (divided by their sum when shrinking), mirrored edges, horizontal pass into
// 8-bit, then vertical pass column by column.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "imaging/resample.h"
#include "imaging_fixtures.h"

namespace morvel {
namespace {

using test::FilledPicture;
using test::NoisePicture;

using List = std::vector<std::pair<int, int>>; // source index, 16.16 weight

std::vector<List> ReferenceContributors(int n, int m, ResamplingKernel kernel, float support)
{
    const float scale = (n == 1 || m == 1) ? float(m) / float(n) : float(m - 1) / float(n - 1);
    std::vector<List> lists(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const float center = float(i) / scale;
        const float width = scale >= 1.0f ? support : support / scale;
        std::vector<std::pair<int, float>> samples;
        float total = 0.0f;
        for (int j = int(std::floor(center - width)); j <= int(std::ceil(center + width)); ++j) {
            const float weight =
                scale >= 1.0f ? kernel(center - float(j)) : kernel((center - float(j)) * scale) * scale;
            if (weight == 0.0f)
                continue;
            int index = j < 0 ? -j : j >= n ? 2 * n - 1 - j : j;
            index = std::min(std::max(index, 0), n - 1);
            samples.emplace_back(index, weight);
            total += weight;
        }
        // Shrinking divides the samples by their sum (flat areas stay flat).
        for (auto [index, weight] : samples)
            lists[size_t(i)].emplace_back(index, int((scale >= 1.0f ? weight : weight / total) * 65536.0f));
    }
    return lists;
}

int Clamp(int sum)
{
    return sum < 0 ? 0 : sum > 0xFF0000 ? 255 : sum >> 16;
}

// Channel c of a 24-bit pixel: 0 blue, 1 green, 2 red.
int Byte(const QImage& image, int x, int y, int c)
{
    return image.constScanLine(y)[3 * x + c];
}

QImage ReferenceResize(const QImage& src, int width, int height, ResamplingKernel kernel, float support)
{
    QImage work(width, src.height(), QImage::Format_BGR888);
    const auto across = ReferenceContributors(src.width(), width, kernel, support);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (auto [index, weight] : across[size_t(x)])
                    sum += weight * Byte(src, index, y, c);
                work.scanLine(y)[3 * x + c] = uchar(Clamp(sum));
            }
    QImage dst(width, height, QImage::Format_BGR888);
    const auto down = ReferenceContributors(src.height(), height, kernel, support);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (auto [index, weight] : down[size_t(y)])
                    sum += weight * Byte(work, x, index, c);
                dst.scanLine(y)[3 * x + c] = uchar(Clamp(sum));
            }
    return dst;
}

QImage Resize(QImage src, int width, int height, const ResamplingFilter& filter)
{
    QImage dst(width, height, QImage::Format_RGB32);
    dst.fill(Qt::black);
    ResampleBitmap(src, dst, filter.kernel, filter.support);
    return dst;
}

TEST(ResampleTwoPass, MatchesReferenceOnTinyPictures)
{
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 6}, {6, 1}, {2, 7}, {7, 2}, {3, 3}, {5, 12}, {13, 4}, {31, 9}};
    for (size_t row = 3; row < ResamplingFilterTable.size(); ++row) {
        const ResamplingFilter& filter = ResamplingFilterTable[row];
        for (auto [sw, dw] : sizes)
            for (auto [sh, dh] : sizes) {
                SCOPED_TRACE(testing::Message() << filter.name << " " << sw << "x" << sh << " -> " << dw << "x" << dh);
                const QImage src = NoisePicture(sw, sh, uint32_t(sw * 100 + sh));
                const QImage got = Resize(src, dw, dh, filter);
                ASSERT_EQ(QImage::Format_BGR888, got.format());
                ASSERT_EQ(QSize(dw, dh), got.size());
                EXPECT_EQ(ReferenceResize(src, dw, dh, filter.kernel, filter.support), got);
            }
    }
}

TEST(ResampleTwoPass, LargePictureMatchesReference)
{
    // Big enough for the passes to be split over threads.
    const QImage src = NoisePicture(300, 200, 7);
    for (size_t row : {4u, 9u}) {
        const ResamplingFilter& filter = ResamplingFilterTable[row];
        for (QSize size : {QSize(97, 61), QSize(640, 430)}) {
            SCOPED_TRACE(testing::Message() << filter.name << " -> " << size.width() << "x" << size.height());
            EXPECT_EQ(ReferenceResize(src, size.width(), size.height(), filter.kernel, filter.support),
                      Resize(src, size.width(), size.height(), filter));
        }
    }
}

TEST(ResampleTwoPass, FewRowsFromVeryManyMatchReference)
{
    // Each destination row here reaches over most of the source, so the
    // rows are not filtered band by band but through a whole work bitmap.
    const QImage src = NoisePicture(20, 400, 12);
    for (size_t row : {4u, 9u}) {
        const ResamplingFilter& filter = ResamplingFilterTable[row];
        for (QSize size : {QSize(9, 3), QSize(31, 5)})
            EXPECT_EQ(ReferenceResize(src, size.width(), size.height(), filter.kernel, filter.support),
                      Resize(src, size.width(), size.height(), filter))
                << filter.name << " -> " << size.width() << "x" << size.height();
    }
}

TEST(ResampleTwoPass, SameSizeIsIdentityForInterpolatingKernels)
{
    const QImage src = NoisePicture(9, 7, 3);
    for (size_t row : {3u, 4u, 5u, 9u}) // Box, Triangle, Hermite, Lanczos3: 1 at 0, 0 at whole numbers
        EXPECT_EQ(src, Resize(src, 9, 7, ResamplingFilterTable[row])) << ResamplingFilterTable[row].name;
}

TEST(ResampleTwoPass, OnePixelWideSourceFillsEveryColumn)
{
    QImage src(1, 4, QImage::Format_BGR888);
    for (int y = 0; y < 4; ++y)
        src.setPixel(0, y, qRgb(40 * y + 10, 200 - 30 * y, 77));
    for (size_t row : {3u, 4u}) {
        const QImage got = Resize(src, 6, 4, ResamplingFilterTable[row]);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int expected = Byte(src, 0, y, c);
                    const int value = Byte(got, x, y, c);
                    // Truncated weights may lose one level (Triangle splits
                    // the pixel between two mirrored contributors).
                    EXPECT_TRUE(value == expected || (row == 4 && value == expected - 1))
                        << ResamplingFilterTable[row].name << " x=" << x << " y=" << y;
                }
    }
}

TEST(ResampleTwoPass, UniformGreyAtMostOneLevelDarkerPerPass)
{
    const QImage grey = FilledPicture(23, 17, qRgb(128, 128, 128));
    for (size_t row = 3; row < ResamplingFilterTable.size(); ++row)
        for (QSize size : {QSize(7, 5), QSize(23, 17), QSize(50, 41)}) {
            const QImage got = Resize(grey, size.width(), size.height(), ResamplingFilterTable[row]);
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x) {
                    const int value = qGreen(got.pixel(x, y));
                    EXPECT_TRUE(value >= 126 && value <= 128) << ResamplingFilterTable[row].name << " " << size.width()
                                                              << " at " << x << "," << y << ": " << value;
                }
        }
}

TEST(ResampleTwoPass, LanczosOvershootIsClamped)
{
    // A hard edge rings: the lobes push sums below 0 and above 0xFF0000.
    QImage edge(8, 1, QImage::Format_BGR888);
    for (int x = 0; x < 8; ++x)
        edge.setPixel(x, 0, x < 4 ? qRgb(0, 0, 0) : qRgb(250, 250, 250));
    const QImage got = Resize(edge, 29, 1, ResamplingFilterTable[9]);
    EXPECT_EQ(ReferenceResize(edge, 29, 1, Lanczos3Kernel, 3.0f), got);
    bool sawClampedHigh = false;
    for (int x = 0; x < 29; ++x)
        sawClampedHigh |= qRed(got.pixel(x, 0)) == 255;
    EXPECT_TRUE(sawClampedHigh);
    // Below zero is clamped, not wrapped round to bright values.
    for (int x = 0; x < 12; ++x)
        EXPECT_LT(qRed(got.pixel(x, 0)), 128) << x;
}

TEST(ResampleTwoPass, SourcesNarrowerThanTheKernelStayInside)
{
    // One reflection of a 1- or 2-pixel source still lands outside it for
    // Lanczos3 and Bell; the result must match the reference's held edge.
    for (QSize src : {QSize(1, 1), QSize(2, 1), QSize(1, 2), QSize(2, 2)})
        for (size_t row : {6u, 8u, 9u, 10u}) {
            const QImage picture = NoisePicture(src.width(), src.height(), 11);
            const ResamplingFilter& filter = ResamplingFilterTable[row];
            EXPECT_EQ(ReferenceResize(picture, 5, 4, filter.kernel, filter.support), Resize(picture, 5, 4, filter))
                << filter.name;
        }
}

TEST(ResampleTwoPass, DegenerateDestinations)
{
    const QImage src = NoisePicture(40, 30, 5);
    for (QSize size : {QSize(0, 0), QSize(0, 5), QSize(5, 0)}) {
        QImage source = src;
        QImage dst(size, QImage::Format_RGB32);
        ResampleBitmap(source, dst, Lanczos3Kernel, 3.0f);
        EXPECT_TRUE(dst.size().isEmpty());
    }
    // A single destination pixel spans the whole source (no zero scale).
    for (QSize size : {QSize(1, 1), QSize(1, 9), QSize(9, 1)})
        EXPECT_EQ(ReferenceResize(src, size.width(), size.height(), TriangleKernel, 1.0f),
                  Resize(src, size.width(), size.height(), ResamplingFilterTable[4]));
}

TEST(ResampleTwoPass, WideSourcesAreFine)
{
    // 16.16 positions of 32768 pixels and more.
    const QImage src = NoisePicture(40000, 1, 9);
    for (size_t row : {3u, 4u, 10u}) {
        const ResamplingFilter& filter = ResamplingFilterTable[row];
        EXPECT_EQ(ReferenceResize(src, 7, 2, filter.kernel, filter.support), Resize(src, 7, 2, filter)) << filter.name;
    }
}

TEST(ResampleTwoPass, ScreenFormatSourceGivesTheSamePixels)
{
    // A 32-bit source is read as it is and becomes its 24-bit form.
    const QImage picture = NoisePicture(300, 200, 3);
    for (QSize size : {QSize(97, 61), QSize(640, 430)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage source = picture.convertToFormat(QImage::Format_RGB32);
        QImage dst(size, QImage::Format_BGR888);
        ResampleBitmap(source, dst, Lanczos3Kernel, 3.0f);
        EXPECT_EQ(ReferenceResize(picture, size.width(), size.height(), Lanczos3Kernel, 3.0f), dst);
        EXPECT_EQ(picture, source);
    }
}

// A caller's box whose weights are far past what 32-bit sums hold.
float HugeBoxKernel(float x)
{
    return (x > -0.5f && x <= 0.5f) ? 1000.0f : 0.0f;
}

TEST(ResampleTwoPass, WeightsPastThirtyTwoBitSumsSaturate)
{
    // Each destination pixel has one contributor, the box's, so every byte
    // is 255 where that source byte is not 0, and 0 where it is.
    QImage picture = NoisePicture(40, 30, 8);
    for (int y = 0; y < picture.height(); y += 3)
        std::fill_n(picture.scanLine(y), 3 * picture.width(), uchar(0));
    QImage expected = ReferenceResize(picture, 70, 50, BoxKernel, 0.5f);
    for (int y = 0; y < expected.height(); ++y)
        for (int b = 0; b < 3 * expected.width(); ++b)
            expected.scanLine(y)[b] = expected.scanLine(y)[b] ? 255 : 0;
    QImage source = picture;
    QImage dst(70, 50, QImage::Format_BGR888);
    ResampleBitmap(source, dst, HugeBoxKernel, 0.5f);
    EXPECT_EQ(expected, dst);
}

TEST(ResampleTwoPass, EmptySourceRaisesAndChangesNothing)
{
    QImage src;
    QImage dst = FilledPicture(3, 3, qRgb(1, 2, 3), QImage::Format_RGB32);
    const QImage before = dst;
    EXPECT_THROW(
        {
            try {
                ResampleBitmap(src, dst, BoxKernel, 0.5f);
            } catch (const EGraphicError& e) {
                EXPECT_STREQ("Source bitmap too small", e.what());
                throw;
            }
        },
        EGraphicError);
    EXPECT_EQ(before, dst);
    EXPECT_TRUE(src.isNull());
}

// A side shrunk so far that its weights would pass the picture limit is
// refused before they are made; a filter of shorter reach still runs.
TEST(ResampleTwoPass, WeightsPastThePictureLimitAreRefusedFirst)
{
    struct Case {
        const char* filter;
        ResamplingKernel kernel;
        float support;
        bool refused;
    };
    for (const Case& c : {Case{"Lanczos3", Lanczos3Kernel, 3.0f, true}, Case{"Box", BoxKernel, 0.5f, false}}) {
        SCOPED_TRACE(c.filter);
        QImage src = FilledPicture(6000000, 1, qRgb(10, 20, 30), QImage::Format_RGB32);
        QImage dst = FilledPicture(1000, 1, qRgb(1, 2, 3), QImage::Format_RGB32);
        const QImage before = dst;
        if (c.refused) {
            EXPECT_THROW(ResampleBitmap(src, dst, c.kernel, c.support), EGraphicError);
            EXPECT_EQ(before, dst);
        } else {
            ResampleBitmap(src, dst, c.kernel, c.support);
            EXPECT_NEAR(qGreen(dst.pixel(500, 0)), 20, 2); // the fixed-point weights round down
        }
    }
}

TEST(ResampleTwoPass, SourceBecomes24Bit)
{
    QImage src = NoisePicture(6, 6, 2, QImage::Format_RGB32);
    QImage dst(3, 3, QImage::Format_RGB16);
    ResampleBitmap(src, dst, TriangleKernel, 1.0f);
    EXPECT_EQ(QImage::Format_BGR888, src.format());
    EXPECT_EQ(QImage::Format_BGR888, dst.format());
    EXPECT_EQ(QSize(3, 3), dst.size());
}

// A picture of hundreds of megabytes is zoomed from where it lies: every row
// of the filter menu gives the pixels the converting resize gives, and a
// 32-bit source keeps its format and its one copy of the pixels. Shrinking
// and enlarging, so that both the fused and the separate passes run.
TEST(ResampleTwoPass, ResamplingFromASourceLeavesItAsItIs)
{
    for (const QSize size : {QSize(7, 5), QSize(90, 70)}) {
        for (const ResamplingFilter& filter : ResamplingFilterTable) {
            SCOPED_TRACE(filter.name);
            const QImage src = NoisePicture(40, 30, 9, QImage::Format_RGB32);
            const qint64 pixels = src.cacheKey();
            QImage kept(size, QImage::Format_RGB32);
            kept.fill(Qt::black);
            ResampleFromBitmap(src, kept, filter.kernel, filter.support);
            EXPECT_EQ(src.format(), QImage::Format_RGB32);
            EXPECT_EQ(src.cacheKey(), pixels) << "the source was copied";

            QImage converted = src.copy();
            QImage expected(size, QImage::Format_RGB32);
            expected.fill(Qt::black);
            ResampleBitmap(converted, expected, filter.kernel, filter.support);
            EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32))
                << size.width() << "x" << size.height();
        }
    }
}

TEST(ResampleTwoPass, KernelLessRowWithOtherSupportLeavesDestination)
{
    QImage src = NoisePicture(5, 5, 4);
    QImage dst = FilledPicture(3, 2, qRgb(9, 8, 7), QImage::Format_RGB32);
    const QImage before = dst;
    for (float support : {0.5f, 1.5f, 3.0f, -1.0f}) {
        ResampleBitmap(src, dst, nullptr, support);
        EXPECT_EQ(before, dst) << support;
    }
}

} // namespace
} // namespace morvel

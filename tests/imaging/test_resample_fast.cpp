// The three fast modes of the kernel-less rows, and the depth helpers.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "imaging/resample.h"
#include "imaging_fixtures.h"

namespace morvel {
namespace {

using test::FilledPicture;
using test::NoisePicture;

// --- mode 1: 2 x 2 interpolation, reference from its definition (24-bit) ---

QImage ReferenceInterpolate(const QImage& src, int width, int height)
{
    // Builds mode 1's expected output straight from its 16.16 definition, always as 24-bit BGR, so
    // the fast path can be compared byte for byte.
    QImage dst(width, height, QImage::Format_BGR888);
    // Source step per destination pixel in 16.16 fixed point, kept in 64 bits because a width of
    // 32768 or more times 65536 passes 32 bits. Example: 2 source columns to 4 gives 2 * 65536 / 4
    // = 32768, so destination x = 1 sits at 0x8000, halfway between columns 0 and 1.
    const int64_t sx = int64_t(src.width()) * 65536 / width;
    const int64_t sy = int64_t(src.height()) * 65536 / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The int64_t step makes x * sx a 64-bit product, which matters for the 70000-pixel
            // source in WideSources.
            const int64_t X = x * sx, Y = y * sy;
            const int top = int(Y >> 16), left = int(X >> 16);
            // The last row and column take themselves as their neighbour, so the edge pixel
            // repeats rather than reading past the picture.
            const int bottom = top + 1 < src.height() ? top + 1 : top;
            const int right = left + 1 < src.width() ? left + 1 : left;
            const int64_t fx = X & 0xFFFF, fy = Y & 0xFFFF;
            // The top pair shares 0xFFFF - fy and the bottom pair shares fy, so the four weights
            // always add up to 0xFFFF. A pixel met exactly therefore comes out as v * 0xFFFF >>
            // 16, one less than v for any v from 1 up: 200 gives 199.
            const int64_t tr = (0xFFFF - fy) * fx >> 16, tl = (0xFFFF - fy) - tr;
            const int64_t br = fy * fx >> 16, bl = fy - br;
            for (int c = 0; c < 3; ++c) {
                // Channel c of pixel px in a BGR888 row is the byte at 3 * px + c.
                const auto at = [&](int px, int py) { return int64_t(src.constScanLine(py)[3 * px + c]); };
                dst.scanLine(y)[3 * x + c] = uchar(
                    (tl * at(left, top) + tr * at(right, top) + bl * at(left, bottom) + br * at(right, bottom)) >> 16);
            }
        }
    return dst;
}

// Takes the source by value so that any format change FastResampleBitmap makes to it, as
// SourceFollowsDestinationDepth shows, stays with this copy. The black fill means untouched pixels
// would show up as differences.
QImage Fast(QImage src, int width, int height, uint8_t mode, QImage::Format dstFormat = QImage::Format_BGR888)
{
    QImage dst(width, height, dstFormat);
    dst.fill(Qt::black);
    FastResampleBitmap(src, dst, mode);
    return dst;
}

TEST(FastResampleMode1, MatchesReference)
{
    // Every ordered pair of these sizes is tried, so each axis both shrinks and enlarges, and 1x1
    // appears on both sides.
    const QSize sizes[] = {{1, 1}, {2, 2}, {5, 3}, {3, 5}, {16, 9}, {40, 30}, {333, 211}};
    for (QSize from : sizes)
        for (QSize to : sizes) {
            const QImage src = NoisePicture(from.width(), from.height(), uint32_t(from.width()));
            EXPECT_EQ(ReferenceInterpolate(src, to.width(), to.height()), Fast(src, to.width(), to.height(), 1))
                << from.width() << "x" << from.height() << " -> " << to.width() << "x" << to.height();
        }
}

TEST(FastResampleMode1, SameSizeLowersEveryNonZeroFieldByOne)
{
    // The four weights add up to 0xFFFF, not 0x10000.
    QImage src(4, 1, QImage::Format_BGR888);
    // Black is included to show that a zero field stays zero while the other fields drop by one.
    const QRgb colors[] = {qRgb(0, 0, 0), qRgb(1, 2, 3), qRgb(255, 128, 0), qRgb(10, 0, 200)};
    for (int x = 0; x < 4; ++x)
        src.setPixel(x, 0, colors[x]);
    const QImage got = Fast(src, 4, 1, 1);
    const auto down = [](int v) { return v == 0 ? 0 : v - 1; };
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(qRgb(down(qRed(colors[x])), down(qGreen(colors[x])), down(qBlue(colors[x]))), got.pixel(x, 0));

    // The same per field of a 5-6-5 pixel.
    QImage src16(1, 1, QImage::Format_RGB16);
    // Red 20 goes in bits 11 to 15, green 40 in bits 5 to 10, and blue 0 in bits 0 to 4. After the
    // same-size pass, red and green each lose one level (19 and 39), and blue stays 0.
    const uint16_t packed = uint16_t((20 << 11) | (40 << 5) | 0);
    std::memcpy(src16.scanLine(0), &packed, 2);
    QImage dst16 = Fast(src16, 1, 1, 1, QImage::Format_RGB16);
    uint16_t result;
    std::memcpy(&result, dst16.constScanLine(0), 2);
    EXPECT_EQ(uint16_t((19 << 11) | (39 << 5) | 0), result);
}

// Enlarging 2 to 4 gives a step of 32768. At x = 1, fx = 0x8000 and fy = 0, so tr = 32767 and tl =
// 32768, and red is 32767 * 200 >> 16 = 99. At x = 3, left and right are both column 1, so the
// weights total 0xFFFF and red is 199.
TEST(FastResampleMode1, InterpolatesHalfway)
{
    QImage src(2, 1, QImage::Format_BGR888);
    src.setPixel(0, 0, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(200, 100, 50));
    const QImage got = Fast(src, 4, 1, 1);
    // x = 1 reads halfway between the two: (0xFFFF x 0x8000 >> 16) x 200 >> 16.
    EXPECT_EQ(qRgb(99, 49, 24), got.pixel(1, 0));
    // The last column has no right neighbour and repeats its own.
    EXPECT_EQ(qRgb(199, 99, 49), got.pixel(3, 0));
}

// --- mode 2: fixed-point Mitchell, reference from its definition ---

double Mitchell(double x)
{
    // Mitchell's cubic with the 1/3, 1/3 coefficients is defined here for x >= 0 only, so callers
    // pass an absolute distance. It is 8/9 at 0, 1/18 where the branches meet at 1, and 0 from 2
    // on.
    if (x < 1)
        return 7.0 / 6.0 * x * x * x - 2.0 * x * x + 8.0 / 9.0;
    if (x < 2)
        return -(7.0 / 18.0) * x * x * x + 2.0 * x * x - 10.0 / 3.0 * x + 16.0 / 9.0;
    return 0;
}

// Gives, for each of the m destination indices, its list of (source index, 16.16 weight) taps
// along a source axis of n pixels. Enlarging uses the kernel at unit spacing. Shrinking stretches
// the kernel by n / m and scales each weight by m / n. The weights are not divided by their sum.
std::vector<std::vector<std::pair<int, int>>> MitchellLists(int64_t n, int64_t m)
{
    std::vector<std::vector<std::pair<int, int>>> lists(static_cast<size_t>(m));
    // Reflects once about each edge, so -1 becomes 1 and n becomes n - 1, then clamps for sources
    // so narrow that one reflection still falls outside. With n = 2, j = -3 reflects to 3 and is
    // clamped to 1.
    const auto mirror = [n](int64_t j) {
        j = j < 0 ? -j : j >= n ? 2 * n - 1 - j : j;
        return int(std::min(std::max<int64_t>(j, 0), n - 1));
    };
    for (int64_t i = 0; i < m; ++i) {
        if (m >= n) {
            // The centre of destination i is n * i / m with no half-pixel offset. The loop runs
            // about three source pixels either side of it; truncating division may trim an end,
            // but the x < 2 test is what actually keeps the taps.
            for (int64_t j = (n * i - 3 * m + 1) / m; j <= (n * i + 3 * m - 1) / m; ++j) {
                const double x = std::fabs(double(n) / double(m) * double(i) - double(j));
                if (x < 2)
                    lists[size_t(i)].emplace_back(mirror(j), int(std::nearbyint(65536.0 * Mitchell(x))));
            }
        } else {
            // When shrinking, distances are measured in destination units, j * e against i. The
            // loop bounds are n(i ± 2) / m widened by nearly one, so every j with |i - j e| < 2 is
            // visited.
            const double e = double(m) / double(n);
            for (int64_t j = (n * (i - 2) - m + 1) / m; j <= (n * (i + 2) + m - 1) / m; ++j) {
                const double x = std::fabs(double(i) - double(j) * e);
                if (x < 2)
                    lists[size_t(i)].emplace_back(mirror(j), int(std::nearbyint(65536.0 * e * Mitchell(x))));
            }
        }
    }
    return lists;
}

// Turns a 16.16 sum into a field of 0..max. Negative sums give 0, sums above max << 16 give max,
// and the rest are truncated. With max = 31, a sum of 2100000 is above 2031616 and gives 31.
int ClampField(int64_t sum, int max)
{
    return sum < 0 ? 0 : sum > int64_t(max) * 65536 ? max : int(sum >> 16);
}

// Works one destination column at a time. It filters every source row across into that column,
// clamps the result to bytes, then filters down the column, so the first pass is rounded before
// the second pass reads it.
QImage ReferenceMitchell(const QImage& src, int width, int height)
{
    const auto across = MitchellLists(src.width(), width);
    const auto down = MitchellLists(src.height(), height);
    QImage dst(width, height, QImage::Format_BGR888);
    // Three clamped fields for each source row of the current destination column; every x
    // overwrites the whole buffer.
    std::vector<int> column(static_cast<size_t>(src.height()) * 3);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < src.height(); ++y)
            for (int c = 0; c < 3; ++c) {
                int64_t sum = 0;
                for (auto [index, weight] : across[size_t(x)])
                    sum += int64_t(weight) * src.constScanLine(y)[3 * index + c];
                column[size_t(y) * 3 + size_t(c)] = ClampField(sum, 255);
            }
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c) {
                int64_t sum = 0;
                for (auto [index, weight] : down[size_t(y)])
                    sum += int64_t(weight) * column[size_t(index) * 3 + size_t(c)];
                dst.scanLine(y)[3 * x + c] = uchar(ClampField(sum, 255));
            }
    }
    return dst;
}

TEST(FastResampleMode2, MatchesReference)
{
    // The seed differs from mode 1's test, so the noise pictures differ too.
    const QSize sizes[] = {{1, 1}, {2, 3}, {3, 2}, {7, 5}, {16, 9}, {45, 31}, {260, 180}};
    for (QSize from : sizes)
        for (QSize to : sizes) {
            const QImage src = NoisePicture(from.width(), from.height(), uint32_t(from.height() + 3));
            EXPECT_EQ(ReferenceMitchell(src, to.width(), to.height()), Fast(src, to.width(), to.height(), 2))
                << from.width() << "x" << from.height() << " -> " << to.width() << "x" << to.height();
        }
}

// The 5-6-5 loop takes each pixel apart into fields of 0..31 / 0..63.
TEST(FastResampleMode2, SixteenBitFieldsMatchReference)
{
    // Noise pictures are 24-bit, so this one is truncated into 5-6-5 fields by dropping the low 3,
    // 2 and 3 bits.
    const QImage noise = NoisePicture(21, 13, 4);
    QImage src(21, 13, QImage::Format_RGB16);
    std::vector<std::array<int, 3>> fields; // blue, green, red per pixel
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) {
            const QRgb c = noise.pixel(x, y);
            const std::array<int, 3> f = {qBlue(c) >> 3, qGreen(c) >> 2, qRed(c) >> 3};
            // Blue goes in the low 5 bits, green in the middle 6 and red in the top 5, copied in
            // native byte order as the reads below expect.
            const uint16_t packed = uint16_t(f[0] | f[1] << 5 | f[2] << 11);
            std::memcpy(src.scanLine(y) + 2 * x, &packed, 2);
        }
    // 21x13 to 9x30 shrinks the width and enlarges the height; 40x5 does the opposite. Both
    // MitchellLists branches therefore run on each axis.
    for (QSize to : {QSize(9, 30), QSize(40, 5)}) {
        QImage dst(to, QImage::Format_RGB16);
        QImage source = src;
        FastResampleBitmap(source, dst, 2);
        const auto across = MitchellLists(21, to.width());
        const auto down = MitchellLists(13, to.height());
        // Each field clamps at its own width, 31 for blue and red and 63 for green, in both
        // passes.
        const int max[3] = {31, 63, 31};
        for (int x = 0; x < to.width(); ++x) {
            std::vector<std::array<int, 3>> column(13);
            for (int y = 0; y < 13; ++y)
                for (int c = 0; c < 3; ++c) {
                    int64_t sum = 0;
                    for (auto [index, weight] : across[size_t(x)]) {
                        uint16_t v;
                        std::memcpy(&v, src.constScanLine(y) + 2 * index, 2);
                        const int field = c == 0 ? v & 31 : c == 1 ? (v >> 5) & 63 : v >> 11;
                        sum += int64_t(weight) * field;
                    }
                    column[size_t(y)][size_t(c)] = ClampField(sum, max[c]);
                }
            for (int y = 0; y < to.height(); ++y) {
                int result[3];
                for (int c = 0; c < 3; ++c) {
                    int64_t sum = 0;
                    for (auto [index, weight] : down[size_t(y)])
                        sum += int64_t(weight) * column[size_t(index)][size_t(c)];
                    result[c] = ClampField(sum, max[c]);
                }
                uint16_t got;
                std::memcpy(&got, dst.constScanLine(y) + 2 * x, 2);
                EXPECT_EQ(uint16_t(result[0] | result[1] << 5 | result[2] << 11), got) << x << "," << y;
            }
        }
    }
}

TEST(FastResampleMode2, RepeatedResizesGiveTheSameResult)
{
    // The second call finds its weights in the cache.
    const QImage src = NoisePicture(50, 40, 8);
    // 50x40 to 23x61 makes one weight list that shrinks and one that enlarges; the second call
    // must reproduce the first exactly.
    const QImage first = Fast(src, 23, 61, 2);
    EXPECT_EQ(first, Fast(src, 23, 61, 2));
}

TEST(FastResampleMode2, ConcurrentFirstUsesShareTheCache)
{
    // Several threads meet new size pairs at once; each must get whole lists.
    const QImage src = NoisePicture(37, 29, 6);
    // 71x13 appears twice, so two threads can ask for the same size pair at the same moment.
    const QSize targets[] = {{71, 13}, {13, 71}, {71, 13}, {5, 5}};
    std::vector<QImage> results(std::size(targets));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < std::size(targets); ++i)
        threads.emplace_back([&, i] { results[i] = Fast(src, targets[i].width(), targets[i].height(), 2); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < std::size(targets); ++i)
        EXPECT_EQ(ReferenceMitchell(src, targets[i].width(), targets[i].height()), results[i]) << i;
}

// The Mitchell weights are not normalised and each pass truncates, so a flat colour may drift by
// one level per pass. That makes 2 the limit after both passes, at equal, smaller and larger
// sizes.
TEST(FastResampleMode2, UniformColourStaysWithinOneLevelPerPass)
{
    const QImage src = FilledPicture(30, 20, qRgb(200, 100, 7));
    for (QSize size : {QSize(30, 20), QSize(11, 7), QSize(77, 53)}) {
        const QImage got = Fast(src, size.width(), size.height(), 2);
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb p = got.pixel(x, y);
                EXPECT_LE(std::abs(qRed(p) - 200), 2);
                EXPECT_LE(std::abs(qGreen(p) - 100), 2);
                EXPECT_LE(std::abs(qBlue(p) - 7), 2);
            }
    }
}

// --- depths ---

struct DepthCase {
    // Label printed by SCOPED_TRACE when a case fails.
    const char* why;
    QImage::Format dst;
    // Format the source must have after the call; it always starts as ARGB32.
    QImage::Format srcAfter;
    // Format the destination must have after the call.
    QImage::Format dstAfter;
};

// A 32-bit destination leaves the ARGB32 source as it is, since it is already 32-bit. A 15-, 16-
// or 24-bit destination pulls the source to its own format, and an 8-bit palette destination makes
// both 24-bit.
TEST(FastResample, SourceFollowsDestinationDepth)
{
    // clang-format off
    const DepthCase cases[] = {
        {"15-bit destination",   QImage::Format_RGB555,   QImage::Format_RGB555, QImage::Format_RGB555},
        {"16-bit destination",   QImage::Format_RGB16,    QImage::Format_RGB16,  QImage::Format_RGB16},
        {"32-bit destination",   QImage::Format_RGB32,    QImage::Format_ARGB32, QImage::Format_RGB32},
        {"24-bit destination",   QImage::Format_BGR888,   QImage::Format_BGR888, QImage::Format_BGR888},
        {"8-bit: both 24-bit",   QImage::Format_Indexed8, QImage::Format_BGR888, QImage::Format_BGR888},
    };
    // clang-format on
    for (const DepthCase& c : cases)
        for (uint8_t mode : {1, 2}) {
            SCOPED_TRACE(c.why);
            QImage src = NoisePicture(9, 7, 1, QImage::Format_ARGB32);
            QImage dst(5, 4, c.dst);
            if (c.dst == QImage::Format_Indexed8)
                dst.setColorTable({qRgb(0, 0, 0)});
            dst.fill(0);
            FastResampleBitmap(src, dst, mode);
            EXPECT_EQ(c.srcAfter, src.format());
            EXPECT_EQ(c.dstAfter, dst.format());
            EXPECT_EQ(QSize(5, 4), dst.size());
        }
}

// RGB32 and ARGB32 are both 32-bit, so neither is converted. The 0x5A fourth byte set in the
// destination must survive both modes.
TEST(FastResample, SixteenAndThirtyTwoBitAgreeWithTwentyFourWhereExact)
{
    // 32-bit works per byte like 24-bit and keeps the destination's fourth byte.
    const QImage src24 = NoisePicture(13, 11, 5);
    for (uint8_t mode : {1, 2}) {
        const QImage expected = Fast(src24, 7, 17, mode);
        QImage src32 = src24.convertToFormat(QImage::Format_RGB32);
        QImage dst32(7, 17, QImage::Format_ARGB32);
        dst32.fill(qRgba(0, 0, 0, 0x5A));
        FastResampleBitmap(src32, dst32, mode);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 7; ++x) {
                EXPECT_EQ(0x5A, qAlpha(dst32.pixel(x, y)));
                // The mask compares only the three colour bytes against the 24-bit result.
                EXPECT_EQ(expected.pixel(x, y) & 0xFFFFFF, dst32.pixel(x, y) & 0xFFFFFF);
            }
    }
}

// Mode 0 takes the nearest source pixel. Doubling 2x2 to 4x4 makes each source pixel a 2x2 block,
// so destination (x, y) reads (x / 2, y / 2).
TEST(FastResample, Mode0StretchesByNearestPixel)
{
    QImage src(2, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(255, 0, 0));
    src.setPixel(1, 0, qRgb(0, 255, 0));
    src.setPixel(0, 1, qRgb(0, 0, 255));
    src.setPixel(1, 1, qRgb(255, 255, 255));
    const QImage got = Fast(src, 4, 4, 0, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(src.pixel(x / 2, y / 2), got.pixel(x, y)) << x << "," << y;

    // A 24-bit destination must hold the same pixels as a 32-bit one.
    EXPECT_EQ(got, Fast(src, 4, 4, 0, QImage::Format_BGR888).convertToFormat(QImage::Format_RGB32));

    // A palette destination cannot be painted on and becomes a screen bitmap.
    QImage indexed(4, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0)});
    indexed.fill(0);
    QImage source = src;
    // A copy is passed because the call may convert the source it is given.
    FastResampleBitmap(source, indexed, 0);
    EXPECT_EQ(got, indexed.convertToFormat(QImage::Format_RGB32));
}

TEST(FastResample, NothingToDoLeavesDestination)
{
    const QImage base = FilledPicture(3, 3, qRgb(4, 5, 6));
    // Modes 3 and 200 are included to show that an empty source leaves the destination alone for
    // any mode value.
    for (uint8_t mode : {0, 1, 2, 3, 200}) {
        QImage empty;
        QImage dst = base;
        FastResampleBitmap(empty, dst, mode);
        EXPECT_EQ(base, dst) << int(mode);
        QImage src = NoisePicture(4, 4, 1);
        // A zero-sized destination must come back still null; no step is derived from its size.
        QImage none(0, 0, QImage::Format_BGR888);
        FastResampleBitmap(src, none, mode); // no division by a zero size
        EXPECT_TRUE(none.isNull());
    }
    QImage src = NoisePicture(4, 4, 1);
    QImage dst = base;
    // With a real source, mode 3 still draws nothing, so only modes 0 to 2 paint.
    FastResampleBitmap(src, dst, 3);
    EXPECT_EQ(base, dst);
}

TEST(FastResample, OnePixelSourcesAndDestinations)
{
    // A one-pixel source spread over 6x3 may lose up to two levels per channel, so the three
    // channel differences together may not exceed 6.
    const QImage one = FilledPicture(1, 1, qRgb(90, 180, 240));
    for (uint8_t mode : {1, 2}) {
        const QImage wide = Fast(one, 6, 3, mode);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                const QRgb p = wide.pixel(x, y);
                EXPECT_LE(std::abs(qRed(p) - 90) + std::abs(qGreen(p) - 180) + std::abs(qBlue(p) - 240), 6);
            }
        // Shrinking to a single pixel must keep the 1x1 size.
        EXPECT_EQ(QSize(1, 1), Fast(NoisePicture(9, 9, 2), 1, 1, mode).size());
    }
    // For mode 2 that single pixel must also match the reference exactly.
    EXPECT_EQ(ReferenceMitchell(NoisePicture(9, 9, 2), 1, 1), Fast(NoisePicture(9, 9, 2), 1, 1, 2));
}

// The 70000-wide source checks the 64-bit positions when shrinking. 3 to 50000 checks the n * i
// products inside MitchellLists when enlarging.
TEST(FastResample, WideSources)
{
    // Positions and products of 32768 pixels and more need 64 bits.
    const QImage src = NoisePicture(70000, 2, 6);
    EXPECT_EQ(ReferenceInterpolate(src, 9, 2), Fast(src, 9, 2, 1));
    EXPECT_EQ(ReferenceMitchell(src, 9, 2), Fast(src, 9, 2, 2));
    const QImage narrow = NoisePicture(3, 2, 6);
    EXPECT_EQ(ReferenceMitchell(narrow, 50000, 2), Fast(narrow, 50000, 2, 2));
}

TEST(ResampleBitmapRows, KernelLessRowsSelectTheFastModes)
{
    const QImage src = NoisePicture(20, 10, 3);
    for (size_t row = 0; row < 3; ++row) {
        QImage viaTable = src;
        QImage dst(13, 9, QImage::Format_BGR888);
        dst.fill(Qt::black);
        ResampleBitmap(viaTable, dst, ResamplingFilterTable[row].kernel, ResamplingFilterTable[row].support);
        EXPECT_EQ(Fast(src, 13, 9, uint8_t(row)), dst) << row;
    }
}

// --- depth helpers ---

TEST(GetBitmapDepth, ByFormat)
{
    // Expected GetBitmapDepth result for each Qt format.
    struct Case {
        QImage::Format format;
        int depth;
    };
    // clang-format off
    const Case cases[] = {
        {QImage::Format_Mono, 1},    {QImage::Format_Indexed8, 8}, {QImage::Format_RGB555, 15},
        {QImage::Format_RGB16, 16},  {QImage::Format_BGR888, 24},  {QImage::Format_RGB32, 32},
        {QImage::Format_ARGB32, 32}, {QImage::Format_ARGB4444_Premultiplied, 0}, // other 16-bit masks
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.depth, GetBitmapDepth(QImage(2, 2, c.format))) << c.format;
    // A null image has depth 0, like formats that match none of the listed depths.
    EXPECT_EQ(0, GetBitmapDepth(QImage()));
}

TEST(ForcePixelFormat, ConvertsOnlyWhenNeeded)
{
    QImage image = NoisePicture(3, 3, 1, QImage::Format_ARGB32);
    // The pixel address is recorded to show that an image already 32-bit is left unconverted.
    const uchar* before = image.constBits();
    ForcePixelFormat(image, TPixelFormat::Bit32); // already 32-bit
    EXPECT_EQ(QImage::Format_ARGB32, image.format());
    EXPECT_EQ(before, image.constBits());
    // Each conversion starts from the previous result, stepping through 24, 15 and 16 bits.
    ForcePixelFormat(image, TPixelFormat::Bit24);
    EXPECT_EQ(QImage::Format_BGR888, image.format());
    ForcePixelFormat(image, TPixelFormat::Bit15);
    EXPECT_EQ(QImage::Format_RGB555, image.format());
    ForcePixelFormat(image, TPixelFormat::Bit16);
    EXPECT_EQ(QImage::Format_RGB16, image.format());
}

} // namespace
} // namespace morvel

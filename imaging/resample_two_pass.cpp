// The filtered resize: a horizontal pass from the source into a work bitmap
// of the destination's width and the source's height, then a vertical pass
// into the destination, both with 16.16 weights evaluated once per
// contributor.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "imaging/parallel_rows.h"
#include "imaging/picture_limits.h"
#include "imaging/resample.h"
#include "imaging/resample_rows.h"

namespace morvel {
namespace {

// The contributors of every destination pixel of one pass: source pixel and
// weight, pixel i's between start[i] and start[i + 1].
struct Contributors {
    std::vector<int32_t> start;
    std::vector<int32_t> index;
    std::vector<int32_t> weight;
    int64_t largestWeightSum = 0; // of |weight| over one pixel's list
};

int32_t ToFixed(float weight)
{
    const float scaled = weight * 65536.0f;
    // Only a kernel of the caller's own could give these.
    if (!std::isfinite(scaled))
        return 0;
    if (scaled >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled); // truncates toward zero
}

Contributors MakeContributors(int32_t sourceSize, int32_t destSize, ResamplingKernel kernel, float support)
{
    // Pixel 0 maps to pixel 0 and the last to the last. A single source or
    // destination pixel has no last-to-last span: its scale is the plain
    // ratio (for a single destination pixel the ratio of sizes would be 0
    // and every centre a division by it).
    const float scale = (sourceSize == 1 || destSize == 1) ? float(destSize) / float(sourceSize)
                                                           : float(destSize - 1) / float(sourceSize - 1);
    const bool magnifying = scale >= 1.0f;
    const float width = magnifying ? support : support / scale;

    Contributors list;
    list.start.reserve(size_t(destSize) + 1);
    list.start.push_back(0);
    std::vector<float> weights;
    for (int32_t i = 0; i < destSize; ++i) {
        const float center = float(i) / scale;
        const int64_t first = int64_t(std::floor(center - width));
        const int64_t last = int64_t(std::ceil(center + width));
        weights.clear();
        float total = 0.0f;
        for (int64_t j = first; j <= last; ++j) {
            const float weight = magnifying ? kernel(center - float(j)) : kernel((center - float(j)) * scale) * scale;
            if (weight == 0.0f)
                continue;
            weights.push_back(weight);
            total += weight;
            list.index.push_back(resample_rows::MirrorIndex(j, sourceSize));
        }
        // When shrinking, the kernel's samples do not add up to 1: how many
        // fall inside its reach changes from pixel to pixel, which turned a
        // flat grey into stripes up to a fifth darker or lighter ("Box").
        // Dividing by their sum keeps flat areas flat.
        const bool normalise = !magnifying && total != 0.0f && std::isfinite(total);
        int64_t weightSum = 0;
        for (size_t k = 0; k < weights.size(); ++k) {
            const int32_t fixed = ToFixed(normalise ? weights[k] / total : weights[k]);
            list.weight.push_back(fixed);
            weightSum += std::abs(int64_t(fixed));
        }
        list.start.push_back(int32_t(list.index.size()));
        list.largestWeightSum = std::max(list.largestWeightSum, weightSum);
    }
    return list;
}

// A pass that shrinks a side a great deal gives each destination pixel a
// long list (a 30,000,000-pixel row shrunk to 1,000 pixels needs 180 million
// entries with Lanczos3): the lists are held to a limit of their own (256 MB
// of index and weight), checked before any is made. Fitting the largest
// picture to a window needs a few hundred thousand.
constexpr int64_t kMaxContributors = int64_t(1) << 25;

void CheckContributorCount(int64_t sourceSize, int64_t destSize, float support)
{
    const double scale = (sourceSize == 1 || destSize == 1) ? double(destSize) / double(sourceSize)
                                                            : double(destSize - 1) / double(sourceSize - 1);
    const double width = scale >= 1.0 ? support : support / scale;
    if (double(destSize) * (2.0 * width + 3.0) > double(kMaxContributors))
        throw EGraphicError("Resizing " + std::to_string(sourceSize) + " pixels to " + std::to_string(destSize) +
                            " with this filter needs more than the limit of " + std::to_string(kMaxContributors) +
                            " weights");
}

// Source indices of destination pixel i's contributors.
std::vector<int32_t>::const_iterator ListBegin(const Contributors& list, int i)
{
    return list.index.begin() + list.start[size_t(i)];
}
std::vector<int32_t>::const_iterator ListEnd(const Contributors& list, int i)
{
    return list.index.begin() + list.start[size_t(i) + 1];
}

template <class Sum>
inline uint8_t ClampSum(Sum sum)
{
    if (sum < 0)
        return 0;
    if (sum > 0xFF0000)
        return 255;
    return uint8_t(sum >> 16);
}

// Sums of weight x byte stay within 32 bits for every kernel of the table;
// a caller's kernel with larger weights gets 64-bit sums.
bool NeedsWideSums(const Contributors& list)
{
    return list.largestWeightSum > std::numeric_limits<int32_t>::max() / 255;
}

// Sums that may pass 32 bits, for a kernel of the caller's own.
void WideHorizontalPass(const QImage& source, QImage& work, const Contributors& list)
{
    const int destWidth = work.width();
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        uchar* out = work.scanLine(y);
        for (int x = 0; x < destWidth; ++x) {
            int64_t blue = 0, green = 0, red = 0;
            for (int32_t k = list.start[size_t(x)]; k < list.start[size_t(x) + 1]; ++k) {
                const uchar* pixel = in + 3 * qsizetype(list.index[size_t(k)]);
                const int64_t weight = list.weight[size_t(k)];
                blue += weight * pixel[0];
                green += weight * pixel[1];
                red += weight * pixel[2];
            }
            out[3 * x] = ClampSum(blue);
            out[3 * x + 1] = ClampSum(green);
            out[3 * x + 2] = ClampSum(red);
        }
    }
}

void WideVerticalPass(const QImage& work, QImage& dest, const Contributors& list)
{
    const int bytes = dest.width() * 3;
    std::vector<int64_t> sums(static_cast<size_t>(bytes));
    for (int y = 0; y < dest.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t k = list.start[size_t(y)]; k < list.start[size_t(y) + 1]; ++k) {
            const uchar* in = work.constScanLine(list.index[size_t(k)]);
            for (int b = 0; b < bytes; ++b)
                sums[size_t(b)] += int64_t(list.weight[size_t(k)]) * in[b];
        }
        uchar* out = dest.scanLine(y);
        for (int b = 0; b < bytes; ++b)
            out[b] = ClampSum(sums[size_t(b)]);
    }
}

// A 32-bit screen source is read as it is, and its 24-bit form (which the
// source becomes unless it is kept) is written on the way, while each row is
// in the cache.
void HorizontalPass(QImage& source, QImage& work, const Contributors& list, bool keepSource)
{
    const bool readsScreenFormat = source.format() == QImage::Format_RGB32;
    const bool convertsOnTheWay = readsScreenFormat && !keepSource;
    QImage converted;
    if (convertsOnTheWay) {
        converted = QImage(source.size(), QImage::Format_BGR888);
        if (converted.isNull())
            throw EOutOfMemory("Out of memory");
    } else if (!readsScreenFormat) {
        SetPixelFormat(source, TPixelFormat::Bit24);
    }
    const resample_rows::HorizontalFilter filter(list.start.data(), work.width(), list.index.data(),
                                                 list.weight.data());
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* convertedBits = convertsOnTheWay ? converted.bits() : nullptr;
    const qsizetype convertedStride = converted.bytesPerLine();
    uchar* workBits = work.bits();
    const qsizetype workStride = work.bytesPerLine();
    const int sourceWidth = source.width();
    ParallelRows(source.height(), int64_t(list.index.size()) + sourceWidth, [&](int firstRow, int lastRow) {
        std::vector<uint32_t> unpacked(readsScreenFormat ? 0 : static_cast<size_t>(sourceWidth));
        for (int y = firstRow; y < lastRow; ++y) {
            const uchar* in = sourceBits + y * sourceStride;
            const uint32_t* row = reinterpret_cast<const uint32_t*>(in);
            if (convertsOnTheWay) {
                resample_rows::PackRow(row, sourceWidth, convertedBits + y * convertedStride);
            } else if (!readsScreenFormat) {
                resample_rows::UnpackRow(in, sourceWidth, unpacked.data());
                row = unpacked.data();
            }
            filter.Filter(row, workBits + y * workStride);
        }
    });
    if (convertsOnTheWay)
        source = converted;
}

// Row by row rather than column by column: every pixel is the same sum, and
// whole rows keep the memory access sequential.
void VerticalPass(const QImage& work, QImage& dest, const Contributors& list)
{
    const uchar* workBits = work.constBits();
    const qsizetype workStride = work.bytesPerLine();
    uchar* destBits = dest.bits();
    const qsizetype destStride = dest.bytesPerLine();
    const int bytes = dest.width() * 3;
    const int64_t perRow = int64_t(bytes) * (int64_t(list.index.size()) / std::max(dest.height(), 1) + 1);
    ParallelRows(dest.height(), perRow, [&](int firstRow, int lastRow) {
        std::vector<const uchar*> rows;
        for (int y = firstRow; y < lastRow; ++y) {
            rows.clear();
            for (int32_t k = list.start[size_t(y)]; k < list.start[size_t(y) + 1]; ++k)
                rows.push_back(workBits + list.index[size_t(k)] * workStride);
            resample_rows::FilterColumnRow(rows.data(), list.weight.data() + list.start[size_t(y)], int(rows.size()),
                                           bytes, destBits + y * destStride);
        }
    });
}

// Work rows a band keeps at hand: a destination row's source rows lie
// within a span no longer than this, so in a ring of this many they never
// share a slot.
int RingRows(const Contributors& down, int destHeight)
{
    int rows = 1;
    for (int y = 0; y < destHeight; ++y) {
        const auto first = ListBegin(down, y), last = ListEnd(down, y);
        if (first != last) {
            const auto [low, high] = std::minmax_element(first, last);
            rows = std::max(rows, *high - *low + 1);
        }
    }
    return rows;
}

// Both passes at once, band by band of destination rows: a band filters the
// source rows it needs across into a small ring of work rows, so no work
// bitmap of the full size is written and read back (nor its memory first
// touched). Each work row is the very sum of the separate passes, so the
// pixels are the same.
void FusedPasses(QImage& source, QImage& dest, const Contributors& across, const Contributors& down, int ringRows,
                 bool keepSource)
{
    const bool readsScreenFormat = source.format() == QImage::Format_RGB32;
    if (!readsScreenFormat)
        SetPixelFormat(source, TPixelFormat::Bit24);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const int destHeight = dest.height();
    const qsizetype workBytes = qsizetype(dest.width()) * 3;

    const resample_rows::HorizontalFilter filter(across.start.data(), dest.width(), across.index.data(),
                                                 across.weight.data());
    const uchar* sourceBits = source.constBits();
    const qsizetype sourceStride = source.bytesPerLine();
    uchar* destBits = dest.bits();
    const qsizetype destStride = dest.bytesPerLine();
    const int64_t perRow = workBytes * (int64_t(down.index.size()) / std::max(destHeight, 1) + 1) +
                           int64_t(across.index.size()) * sourceHeight / std::max(destHeight, 1);
    ParallelRows(destHeight, perRow, [&](int firstRow, int lastRow) {
        std::vector<uchar> ring(size_t(ringRows) * size_t(workBytes));
        std::vector<int> ringSource(size_t(ringRows), -1);
        std::vector<uint32_t> unpacked(readsScreenFormat ? 0 : static_cast<size_t>(sourceWidth));
        auto workRow = [&](int sourceRow) {
            const size_t slot = size_t(sourceRow % ringRows);
            uchar* out = ring.data() + slot * size_t(workBytes);
            if (ringSource[slot] != sourceRow) {
                const uchar* in = sourceBits + sourceRow * sourceStride;
                const uint32_t* row = reinterpret_cast<const uint32_t*>(in);
                if (!readsScreenFormat) {
                    resample_rows::UnpackRow(in, sourceWidth, unpacked.data());
                    row = unpacked.data();
                }
                filter.Filter(row, out);
                ringSource[slot] = sourceRow;
            }
            return static_cast<const uchar*>(out);
        };
        std::vector<const uchar*> rows;
        for (int y = firstRow; y < lastRow; ++y) {
            rows.clear();
            for (auto k = ListBegin(down, y); k != ListEnd(down, y); ++k)
                rows.push_back(workRow(*k));
            resample_rows::FilterColumnRow(rows.data(), down.weight.data() + down.start[size_t(y)], int(rows.size()),
                                           int(workBytes), destBits + y * destStride);
        }
    });

    if (readsScreenFormat && !keepSource) {
        // The source becomes 24-bit, as the separate passes leave it.
        QImage converted(source.size(), QImage::Format_BGR888);
        if (converted.isNull())
            throw EOutOfMemory("Out of memory");
        uchar* convertedBits = converted.bits();
        const qsizetype convertedStride = converted.bytesPerLine();
        ParallelRows(sourceHeight, sourceWidth, [&](int firstRow, int lastRow) {
            for (int y = firstRow; y < lastRow; ++y)
                resample_rows::PackRow(reinterpret_cast<const uint32_t*>(sourceBits + y * sourceStride), sourceWidth,
                                       convertedBits + y * convertedStride);
        });
        source = converted;
    }
}

} // namespace

void CheckPictureSize(int64_t width, int64_t height)
{
    if (!WithinPictureLimit(width, height))
        throw EGraphicError("Picture of " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels is larger than the limit of " + std::to_string(MaxPicturePixels) + " pixels");
}

namespace {

// KeepSource: a 32-bit screen source is only read; any other is converted
// all the same.
void resampleBitmap(QImage& src, QImage& dst, ResamplingKernel kernel, float support, bool keepSource)
{
    if (!kernel) {
        if (support == 0.0f)
            FastResampleBitmap(src, dst, 0);
        else if (support == 1.0f)
            FastResampleBitmap(src, dst, 1);
        else if (support == 2.0f)
            FastResampleBitmap(src, dst, 2);
        return;
    }
    if (src.width() <= 0 || src.height() <= 0)
        throw EGraphicError("Source bitmap too small");

    const int destWidth = std::max(dst.width(), 0);
    const int destHeight = std::max(dst.height(), 0);
    CheckPictureSize(src.width(), src.height());
    CheckPictureSize(destWidth, destHeight);
    CheckPictureSize(destWidth, src.height());
    if (destWidth > 0 && destHeight > 0) {
        CheckContributorCount(src.width(), destWidth, support);
        CheckContributorCount(src.height(), destHeight, support);
    }
    if (dst.format() != QImage::Format_BGR888) {
        // Every pixel is written below; the old ones need no conversion.
        QImage fresh(destWidth, destHeight, QImage::Format_BGR888);
        if (fresh.isNull() && destWidth > 0 && destHeight > 0)
            throw EOutOfMemory("Out of memory");
        dst = fresh;
    }
    if (destWidth == 0 || destHeight == 0) {
        SetPixelFormat(src, TPixelFormat::Bit24);
        return;
    }

    const Contributors across = MakeContributors(src.width(), destWidth, kernel, support);
    const Contributors down = MakeContributors(src.height(), destHeight, kernel, support);
    if (dst.bits() == nullptr)
        throw EOutOfMemory("Out of memory");
    if (!NeedsWideSums(across) && !NeedsWideSums(down)) {
        // The bands hold their rings at once: where that would pass the work
        // bitmap (a few destination rows from very many), the passes run one
        // after the other instead.
        const int ringRows = RingRows(down, destHeight);
        const int64_t bands = std::min<int64_t>(destHeight, std::max(1u, std::thread::hardware_concurrency()));
        if (bands * ringRows <= src.height()) {
            FusedPasses(src, dst, across, down, ringRows, keepSource);
            return;
        }
    }

    // Otherwise, and for a caller's kernel with weights past 32-bit sums, the
    // passes run one after the other over a work bitmap.
    QImage work(destWidth, src.height(), QImage::Format_BGR888);
    if (work.isNull())
        throw EOutOfMemory("Out of memory");
    if (NeedsWideSums(across)) {
        SetPixelFormat(src, TPixelFormat::Bit24);
        WideHorizontalPass(src, work, across);
    } else {
        HorizontalPass(src, work, across, keepSource); // the source becomes 24-bit here
    }
    if (NeedsWideSums(down))
        WideVerticalPass(work, dst, down);
    else
        VerticalPass(work, dst, down);
}

} // namespace

void ResampleBitmap(QImage& src, QImage& dst, ResamplingKernel kernel, float support)
{
    resampleBitmap(src, dst, kernel, support, false);
}

void ResampleFromBitmap(const QImage& src, QImage& dst, ResamplingKernel kernel, float support)
{
    QImage source = src; // shares the pixels until a conversion needs its own
    resampleBitmap(source, dst, kernel, support, true);
}

} // namespace morvel

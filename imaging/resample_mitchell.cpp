// Mode 2 of FastResampleBitmap: a Mitchell filter in 16.16 fixed point whose
// weights are kept for every pair of sizes met, since the image pane resizes
// the same picture to the same window sizes again and again.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/fast_resample_internal.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_layouts.h"
#include "imaging/resample_rows.h"

namespace morvel::fast_resample {
namespace {

// Contributors of every destination pixel of one axis: source pixel and
// weight, pixel i's between start[i] and start[i + 1]. Never changed once
// made. The weights' absolute sum stays below 5 x 65536, so sums of weight x
// field fit in 32 bits.
struct MitchellWeights {
    // Length of the source axis; together with destSize it is the cache key.
    int32_t sourceSize;
    int32_t destSize;
    // destSize + 1 offsets into index and weight; pixel i uses entries start[i] to start[i + 1] -
    // 1.
    std::vector<int32_t> start;
    // Source positions already folded into 0..sourceSize - 1 by MirrorIndex, so the filters index
    // rows and fields directly.
    std::vector<int32_t> index;
    // Weights in 16.16 fixed point, so 65536 stands for 1.0.
    std::vector<int32_t> weight;
};

// Same curve as MitchellKernel, with the sixths folded into the constants, in double: Mitchell(0)
// = 8/9 and Mitchell(1) = 1/18.
double Mitchell(double x)
{
    if (x < 1.0)
        return 7.0 / 6.0 * x * x * x - 2.0 * x * x + 8.0 / 9.0;
    if (x < 2.0)
        return -(7.0 / 18.0) * x * x * x + 2.0 * x * x - 10.0 / 3.0 * x + 16.0 / 9.0;
    return 0.0;
}

std::unique_ptr<MitchellWeights> MakeWeights(int32_t n, int32_t m)
{
    auto list = std::make_unique<MitchellWeights>();
    list->sourceSize = n;
    list->destSize = m;
    list->start.reserve(size_t(m) + 1);
    list->start.push_back(0);
    const auto add = [&](int64_t j, double weight) {
        list->index.push_back(resample_rows::MirrorIndex(j, n));
        // Rounding each weight on its own means a pixel's weights sum to 65536 only up to
        // rounding.
        list->weight.push_back(int32_t(std::lrint(weight))); // to nearest, ties to even
    };
    // 64-bit: n x i passes 2^31 for sizes above 46340.
    if (m >= n) {
        const double ratio = double(n) / double(m);
        for (int64_t i = 0; i < m; ++i) {
            const int64_t first = (n * i - 3 * int64_t(m) + 1) / m;
            const int64_t last = (n * i + 3 * int64_t(m) - 1) / m;
            for (int64_t j = first; j <= last; ++j) {
                const double x = std::fabs(ratio * double(i) - double(j));
                if (x < 2.0)
                    add(j, 65536.0 * Mitchell(x));
            }
            // Closing each pixel's range after its contributors are added keeps start one entry
            // longer than the destination.
            list->start.push_back(int32_t(list->index.size()));
        }
    } else {
        // Shrinking: the kernel is widened over the source by 1/scale, and each weight is
        // multiplied by scale so the sum stays near 65536. Example n = 4, m = 2: i = 0 tries j
        // from -4 to 4, and x = 0.5|j| drops j = ±4.
        const double scale = double(m) / double(n);
        for (int64_t i = 0; i < m; ++i) {
            const int64_t first = (n * (i - 2) - m + 1) / m;
            const int64_t last = (n * (i + 2) + m - 1) / m;
            for (int64_t j = first; j <= last; ++j) {
                const double x = std::fabs(double(i) - double(j) * scale);
                if (x < 2.0)
                    add(j, 65536.0 * scale * Mitchell(x));
            }
            list->start.push_back(int32_t(list->index.size()));
        }
    }
    return list;
}

// Entries live until the process ends; lookup and insertion are serialised,
// filtering with a found entry is not.
const MitchellWeights& CachedWeights(int32_t sourceSize, int32_t destSize)
{
    // The entries are held by unique_ptr, so references already returned stay valid when the
    // vector grows.
    static std::mutex lock;
    static std::vector<std::unique_ptr<const MitchellWeights>> cache;
    const std::lock_guard guard(lock);
    // Linear search over every pair of sizes met so far.
    for (const auto& entry : cache)
        if (entry->sourceSize == sourceSize && entry->destSize == destSize)
            return *entry;
    cache.push_back(MakeWeights(sourceSize, destSize));
    return *cache.back();
}

// sum is 16.16 fixed point. The negative lobes can push it below 0 and overshoot can pass max;
// both are clamped. Example: 200 x 65536 + 40000 gives 200.
inline int32_t ClampField(int32_t sum, int32_t max)
{
    if (sum < 0)
        return 0;
    if (sum > max * 65536)
        return max;
    return sum >> 16;
}

template <class Layout>
void Filter(const QImage& src, QImage& dst)
{
    const int srcWidth = src.width();
    const int srcHeight = src.height();
    const int dstWidth = dst.width();
    // Both axes draw on the same cache, so a square resize builds one list.
    const MitchellWeights& across = CachedWeights(srcWidth, dstWidth);
    const MitchellWeights& down = CachedWeights(srcHeight, dst.height());

    // Every source row filtered across into fields of the destination's
    // width; then each destination row from those rows.
    std::vector<uint8_t> work(size_t(dstWidth) * 3 * size_t(srcHeight)); // fields are at most 255
    const uchar* srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    // Threads write disjoint rows of work, and the weight lists are only read.
    ParallelRows(srcHeight, int64_t(across.index.size()) * 3, [&](int firstRow, int lastRow) {
        // Each thread has its own unpacked row, so no buffer is shared.
        std::vector<int32_t> fields(static_cast<size_t>(srcWidth) * 3);
        for (int y = firstRow; y < lastRow; ++y) {
            const uchar* in = srcBits + y * srcStride;
            for (int x = 0; x < srcWidth; ++x)
                Layout::Load(in + x * Layout::kBytes, &fields[size_t(x) * 3]);
            uint8_t* out = &work[size_t(y) * size_t(dstWidth) * 3];
            for (int x = 0; x < dstWidth; ++x) {
                int32_t sum[3] = {0, 0, 0};
                for (int32_t k = across.start[x]; k < across.start[x + 1]; ++k) {
                    const int32_t* f = &fields[size_t(across.index[k]) * 3];
                    const int32_t weight = across.weight[k];
                    sum[0] += weight * f[0];
                    sum[1] += weight * f[1];
                    sum[2] += weight * f[2];
                }
                for (int f = 0; f < 3; ++f)
                    out[3 * x + f] = uint8_t(ClampField(sum[f], Layout::kMax[f]));
            }
        }
    });

    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    const int values = dstWidth * 3;
    // Second pass: each destination row sums the first pass's rows named by down.
    ParallelRows(dst.height(), int64_t(values) * 4, [&](int firstRow, int lastRow) {
        std::vector<int32_t> sums(static_cast<size_t>(values));
        for (int y = firstRow; y < lastRow; ++y) {
            // The sums are reset for each row, since the buffer is reused across the thread's
            // rows.
            std::fill(sums.begin(), sums.end(), 0);
            for (int32_t k = down.start[y]; k < down.start[y + 1]; ++k) {
                const uint8_t* in = &work[size_t(down.index[k]) * size_t(values)];
                const int32_t weight = down.weight[k];
                // A weight times a byte field keeps each row's sum within the 32-bit bound that
                // MitchellWeights keeps.
                for (int v = 0; v < values; ++v)
                    sums[size_t(v)] += weight * int32_t(in[v]);
            }
            uchar* out = dstBits + y * dstStride;
            for (int x = 0; x < dstWidth; ++x) {
                int32_t result[3];
                for (int f = 0; f < 3; ++f)
                    result[f] = ClampField(sums[size_t(x) * 3 + size_t(f)], Layout::kMax[f]);
                Layout::Store(out + x * Layout::kBytes, result);
            }
        }
    });
}

// 24- and 32-bit pixels: the same sums through the two-pass resize's vector
// row kernels, whose clamp is this mode's for fields of 0..255.
void FilterBytes(const QImage& src, QImage& dst, int depth)
{
    const int srcWidth = src.width();
    const int srcHeight = src.height();
    const int dstWidth = dst.width();
    const MitchellWeights& across = CachedWeights(srcWidth, dstWidth);
    const MitchellWeights& down = CachedWeights(srcHeight, dst.height());
    // The filter takes raw pointers into a cache entry, which is never freed.
    const resample_rows::HorizontalFilter filter(across.start.data(), dstWidth, across.index.data(),
                                                 across.weight.data());

    const qsizetype workStride = qsizetype(dstWidth) * 3;
    std::vector<uint8_t> work(size_t(workStride) * size_t(srcHeight));
    const uchar* srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    ParallelRows(srcHeight, int64_t(across.index.size()) + srcWidth, [&](int firstRow, int lastRow) {
        // 32-bit rows are read in place as words. Other depths, only 24 here, are unpacked into
        // one word per pixel first.
        std::vector<uint32_t> unpacked(depth == 32 ? 0 : static_cast<size_t>(srcWidth));
        for (int y = firstRow; y < lastRow; ++y) {
            const uchar* in = srcBits + y * srcStride;
            const uint32_t* row = reinterpret_cast<const uint32_t*>(in);
            if (depth != 32) {
                resample_rows::UnpackRow(in, srcWidth, unpacked.data());
                row = unpacked.data();
            }
            filter.Filter(row, work.data() + y * workStride);
        }
    });

    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    // Thread estimate: one work row per average contributor plus one, per destination row; the max
    // avoids a division by zero.
    const int64_t perRow = workStride * (int64_t(down.index.size()) / std::max(dst.height(), 1) + 1);
    ParallelRows(dst.height(), perRow, [&](int firstRow, int lastRow) {
        std::vector<const uchar*> rows;
        std::vector<uchar> packed(depth == 32 ? static_cast<size_t>(workStride) : 0);
        for (int y = firstRow; y < lastRow; ++y) {
            rows.clear();
            // Collects the work rows that feed destination row y; their weights start at
            // down.start[y].
            for (int32_t k = down.start[size_t(y)]; k < down.start[size_t(y) + 1]; ++k)
                rows.push_back(work.data() + down.index[size_t(k)] * workStride);
            uchar* out = dstBits + y * dstStride;
            resample_rows::FilterColumnRow(rows.data(), down.weight.data() + down.start[size_t(y)], int(rows.size()),
                                           int(workStride), depth == 32 ? packed.data() : out);
            if (depth == 32) // the fourth byte of each pixel stays as it was
                for (int x = 0; x < dstWidth; ++x)
                    std::memcpy(out + 4 * x, packed.data() + 3 * x, 3);
        }
    });
}

} // namespace

void Mitchell(const QImage& src, QImage& dst, int depth)
{
    // Depths 24 and 32 take the byte-row kernels; 15 and 16 take the generic per-layout filter.
    if (depth == 24 || depth == 32)
        FilterBytes(src, dst, depth);
    else
        pixel_layouts::WithLayout(depth, [&]<class Layout>() { Filter<Layout>(src, dst); });
}

} // namespace morvel::fast_resample

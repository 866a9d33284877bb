// The row kernels, once in plain C++ and once with AVX2 where the processor
// has it. Both compute the same integer sums, so the pixels never depend on
// the machine.

#include "imaging/resample_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Defined only for x86-64 builds with GCC or Clang; it gates both the AVX2 kernels and the
// run-time processor check, so other builds compile only the plain kernels.
#define MORVEL_HAVE_AVX2_KERNELS 1
#include <immintrin.h>
#endif

namespace morvel::resample_rows {
namespace {

// Sums are 16.16 fixed point: clamping to [0, 0xFF0000] and shifting by 16 gives 0 to 255,
// truncating. For example, 0x7F8000 gives 127, a negative sum gives 0, and 0x1230000 gives 255.
inline int32_t Clamp(int32_t sum)
{
    return std::clamp(sum, 0, 0xFF0000) >> 16;
}

} // namespace

// Channel c is byte c of each 32-bit pixel, and the fourth byte is never read. weights[p][c]
// scales the first pixel of pair p and weights[p][4 + c] the second. The output is 3 bytes per
// pixel.
void plain::FilterRow(const uint32_t* row, int width, const int32_t* pairStart, const int32_t* index,
                      const WeightPair* weights, uchar* out)
{
    for (int x = 0; x < width; ++x) {
        int32_t sum[3] = {0, 0, 0};
        // An odd list's last pair repeats its first index with weight 0, so the second read adds
        // nothing.
        for (int32_t p = pairStart[x]; p < pairStart[x + 1]; ++p) {
            const uint32_t first = row[index[2 * p]];
            const uint32_t second = row[index[2 * p + 1]];
            for (int c = 0; c < 3; ++c)
                sum[c] += weights[p][c] * int32_t((first >> (8 * c)) & 0xFF) +
                          weights[p][4 + c] * int32_t((second >> (8 * c)) & 0xFF);
        }
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = uchar(Clamp(sum[c]));
    }
}

void plain::FilterRow(const uint32_t* row, int width, const QuadContributors& quads, uchar* out)
{
    for (int x = 0; x < width; ++x) {
        int32_t sum[3] = {0, 0, 0};
        for (int32_t q = quads.quadStart[size_t(x)]; q < quads.quadStart[size_t(x) + 1]; ++q) {
            const WeightQuad& w = quads.weights[size_t(q)];
            for (int k = 0; k < 4; ++k) {
                const uint32_t pixel = row[quads.index[4 * size_t(q) + size_t(k)]];
                // The quad layout stores w0 and w1 at lanes 0 and 1 and w2 and w3 at lanes 8 and
                // 9. So k = 3 gives (3 / 2) * 8 + 3 % 2 = 9, the lane holding w3.
                const int32_t weight = w[(k / 2) * 8 + (k % 2)];
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight * int32_t((pixel >> (8 * c)) & 0xFF);
            }
        }
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = uchar(Clamp(sum[c]));
    }
}

// Bytes are summed one by one whatever channel they belong to, because every channel of a
// destination byte uses the same weights. With count 0 every byte is 0.
void plain::FilterColumnRow(const uchar* const* rows, const int32_t* weights, int count, int bytes, uchar* out)
{
    for (int i = 0; i < bytes; ++i) {
        int32_t sum = 0;
        for (int k = 0; k < count; ++k)
            sum += weights[k] * int32_t(rows[k][i]);
        out[i] = uchar(Clamp(sum));
    }
}

namespace {

#ifdef MORVEL_HAVE_AVX2_KERNELS

// Clamps and shifts eight lanes exactly as Clamp does. After the clamp the arithmetic shift sees
// no negative lanes.
__attribute__((target("avx2"))) inline __m256i Clamp8(__m256i sum)
{
    sum = _mm256_max_epi32(sum, _mm256_setzero_si256());
    sum = _mm256_min_epi32(sum, _mm256_set1_epi32(0xFF0000));
    return _mm256_srai_epi32(sum, 16);
}

// Two pixels' eight bytes are widened to eight 32-bit lanes (B, G, R, unused of each pixel) and
// multiplied by the matching WeightPair lanes. These are the same products as the plain kernel, so
// the pixels are the same.
__attribute__((target("avx2"))) void FilterRowAvx2(const uint32_t* row, int width, const int32_t* pairStart,
                                                   const int32_t* index, const WeightPair* weights, uchar* out)
{
    for (int x = 0; x < width; ++x) {
        __m256i sum = _mm256_setzero_si256();
        for (int32_t p = pairStart[x]; p < pairStart[x + 1]; ++p) {
            const int32_t first = index[2 * p];
            const int32_t second = index[2 * p + 1];
            __m128i two;
            // Neighbouring contributors take one 8-byte load. The padding pair of an odd list
            // (second == first) and scattered indices are assembled lane by lane.
            if (second == first + 1) {
                two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + first));
            } else {
                two = _mm_insert_epi32(_mm_cvtsi32_si128(int(row[first])), int(row[second]), 1);
            }
            __m256i weight;
            // Copies the 32 weight bytes into the register without a cast between the two vector
            // types.
            std::memcpy(&weight, &weights[p], sizeof weight);
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_cvtepu8_epi32(two), weight));
        }
        // Lanes 0 to 2 hold the first pixel's B, G and R sums and lanes 4 to 6 the second's.
        // Adding the halves gives per-channel totals in lanes 0 to 2, and lane 3 is dropped.
        __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        total = _mm_max_epi32(total, _mm_setzero_si128());
        total = _mm_min_epi32(total, _mm_set1_epi32(0xFF0000));
        total = _mm_srai_epi32(total, 16);
        out[3 * x] = uchar(_mm_cvtsi128_si32(total));
        out[3 * x + 1] = uchar(_mm_extract_epi32(total, 1));
        out[3 * x + 2] = uchar(_mm_extract_epi32(total, 2));
    }
}

__attribute__((target("avx2"))) void FilterColumnRowAvx2(const uchar* const* rows, const int32_t* weights, int count,
                                                         int bytes, uchar* out)
{
    // Blocks of 32 bytes summed in registers over every contributor.
    int i = 0;
    // Each block widens 4 groups of 8 bytes into 32-bit lanes, so all 32 sums stay in registers
    // across the contributors.
    for (; i + 32 <= bytes; i += 32) {
        __m256i sum[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                          _mm256_setzero_si256()};
        for (int k = 0; k < count; ++k) {
            const __m256i weight = _mm256_set1_epi32(weights[k]);
            const uchar* in = rows[k] + i;
            for (int part = 0; part < 4; ++part) {
                const __m256i pixels =
                    _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8 * part)));
                sum[part] = _mm256_add_epi32(sum[part], _mm256_mullo_epi32(pixels, weight));
            }
        }
        // The 128-bit packs work within each half, which leaves the 4-byte groups in the order 0,
        // 2, 4, 6, 1, 3, 5, 7. The permute restores byte order. The packs' saturation changes
        // nothing, because the values are already 0 to 255.
        const __m256i low = _mm256_packus_epi32(Clamp8(sum[0]), Clamp8(sum[1]));
        const __m256i high = _mm256_packus_epi32(Clamp8(sum[2]), Clamp8(sum[3]));
        const __m256i packed = _mm256_packus_epi16(low, high);
        const __m256i ordered = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), ordered);
    }
    // Fewer than 32 bytes remain here; they are summed as in the plain kernel.
    for (; i < bytes; ++i) {
        int32_t sum = 0;
        for (int k = 0; k < count; ++k)
            sum += weights[k] * int32_t(rows[k][i]);
        out[i] = uchar(Clamp(sum));
    }
}

__attribute__((target("avx2"))) void FilterRowQuadsAvx2(const uint32_t* row, int width, const QuadContributors& quads,
                                                        uchar* out)
{
    // Bytes of four pixels regrouped so that each channel's two pixels of a
    // pair sit side by side for the multiply-add of 16-bit pairs.
    const __m128i regroup = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const int32_t* index = quads.index.data();
    for (int x = 0; x < width; ++x) {
        __m256i sum = _mm256_setzero_si256();
        for (int32_t q = quads.quadStart[size_t(x)]; q < quads.quadStart[size_t(x) + 1]; ++q) {
            const int32_t* i = index + 4 * q;
            __m128i four;
            // Four consecutive indices take one 16-byte load of exactly those four pixels; any
            // other quad is gathered.
            if (i[1] == i[0] + 1 && i[2] == i[0] + 2 && i[3] == i[0] + 3)
                four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i[0]));
            else
                four = _mm_setr_epi32(int(row[i[0]]), int(row[i[1]]), int(row[i[2]]), int(row[i[3]]));
            __m256i weight;
            std::memcpy(&weight, &quads.weights[size_t(q)], sizeof weight);
            // After the regroup the 16-bit words are p0B, p1B, p0G, p1G, p0R, p1R, p0X, p1X,
            // followed by the same for p2 and p3. madd_epi16 then yields p0B*w0 + p1B*w1 and so on
            // in lanes 0 to 3, with p2 and p3 against w2 and w3 in lanes 4 to 7.
            const __m256i pixels = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(four, regroup));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(pixels, weight));
        }
        __m128i total = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        total = _mm_max_epi32(total, _mm_setzero_si128());
        total = _mm_min_epi32(total, _mm_set1_epi32(0xFF0000));
        total = _mm_srai_epi32(total, 16);
        out[3 * x] = uchar(_mm_cvtsi128_si32(total));
        out[3 * x + 1] = uchar(_mm_extract_epi32(total, 1));
        out[3 * x + 2] = uchar(_mm_extract_epi32(total, 2));
    }
}

// Both return how many pixels they did; the caller finishes the row. Every
// 16-byte load and store stays inside the row.
__attribute__((target("avx2"))) int UnpackRowAvx2(const uchar* in, int width, uint32_t* out)
{
    // The -1 entries zero the fourth byte of each widened pixel. The condition x + 6 <= width
    // keeps the 16-byte load at 3x within the row's 3*width bytes. For width 10 the loop does
    // pixels 0 to 7 and returns 8.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) // reads 16 of the 18 bytes of six pixels
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x)), spread));
    return x;
}

__attribute__((target("avx2"))) int PackRowAvx2(const uint32_t* in, int width, uchar* out)
{
    // Each store writes four pixels' 12 bytes plus 4 zero bytes into the next pixels. Those bytes
    // are overwritten by the next iteration or by the caller's tail.
    const __m128i gather = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4) // writes 16 of the 18 bytes of six pixels
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), gather));
    return x;
}

// Evaluated once, at static initialisation, and used by every dispatcher below.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

#endif

} // namespace

// pairStart gets pixels + 1 cumulative pair counts. Each weight fills four lanes. A list of 5
// gives 3 pairs, the last being (i4, i4) with weights (w4, 0).
PairedContributors PairContributors(const int32_t* start, int pixels, const int32_t* index, const int32_t* weight)
{
    PairedContributors paired;
    paired.pairStart.reserve(size_t(pixels) + 1);
    paired.pairStart.push_back(0);
    for (int x = 0; x < pixels; ++x) {
        for (int32_t k = start[x]; k < start[x + 1]; k += 2) {
            const bool second = k + 1 < start[x + 1];
            const int32_t w0 = weight[k];
            const int32_t w1 = second ? weight[k + 1] : 0;
            paired.index.push_back(index[k]);
            paired.index.push_back(second ? index[k + 1] : index[k]);
            paired.weights.push_back(WeightPair{w0, w0, w0, w0, w1, w1, w1, w1});
        }
        paired.pairStart.push_back(int32_t(paired.weights.size()));
    }
    return paired;
}

QuadContributors QuadContributorsOf(const int32_t* start, int pixels, const int32_t* index, const int32_t* weight)
{
    QuadContributors quads;
    // Every weight in [start[0], start[pixels]) must fit int16; otherwise an empty quadStart is
    // returned and the caller falls back to pairs.
    for (int32_t k = 0; k < start[pixels]; ++k)
        if (weight[k] < -32768 || weight[k] > 32767)
            return quads;
    quads.quadStart.reserve(size_t(pixels) + 1);
    quads.quadStart.push_back(0);
    for (int x = 0; x < pixels; ++x) {
        // A list of 6 gives two quads, the second holding indices i4, i5, i4, i4 with weights w4,
        // w5, 0, 0.
        for (int32_t k = start[x]; k < start[x + 1]; k += 4) {
            int16_t w[4];
            for (int n = 0; n < 4; ++n) {
                const bool present = k + n < start[x + 1];
                // A missing contributor repeats the first with no weight.
                quads.index.push_back(present ? index[k + n] : index[k]);
                w[n] = present ? int16_t(weight[k + n]) : int16_t(0);
            }
            quads.weights.push_back(WeightQuad{w[0], w[1], w[0], w[1], w[0], w[1], w[0], w[1], w[2], w[3], w[2], w[3],
                                               w[2], w[3], w[2], w[3]});
        }
        quads.quadStart.push_back(int32_t(quads.weights.size()));
    }
    return quads;
}

void FilterRow(const uint32_t* row, int width, const QuadContributors& quads, uchar* out)
{
#ifdef MORVEL_HAVE_AVX2_KERNELS
    if (kHasAvx2)
        return FilterRowQuadsAvx2(row, width, quads, out);
#endif
    plain::FilterRow(row, width, quads, out);
}

// Quads are tried first; pairs are built only when the quads came back empty. For pixels == 0,
// quadStart is {0}, so the quads are used.
HorizontalFilter::HorizontalFilter(const int32_t* start, int pixels, const int32_t* index, const int32_t* weight)
    : width_(pixels), quads_(QuadContributorsOf(start, pixels, index, weight))
{
    if (quads_.quadStart.empty())
        pairs_ = PairContributors(start, pixels, index, weight);
}

void HorizontalFilter::Filter(const uint32_t* row, uchar* out) const
{
    // quadStart is empty only when the weights did not fit 16 bits, so the pairs are filled
    // exactly then.
    if (!quads_.quadStart.empty())
        FilterRow(row, width_, quads_, out);
    else
        FilterRow(row, width_, pairs_.pairStart.data(), pairs_.index.data(), pairs_.weights.data(), out);
}

void UnpackRow(const uchar* in, int width, uint32_t* out)
{
    int x = 0;
#ifdef MORVEL_HAVE_AVX2_KERNELS
    if (kHasAvx2)
        x = UnpackRowAvx2(in, width, out);
#endif
    // The vector part, if it ran, returns how many pixels it did. in is advanced past them and the
    // loop finishes the rest with the fourth byte 0.
    for (in += 3 * x; x < width; ++x, in += 3)
        out[x] = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16;
}

void PackRow(const uint32_t* in, int width, uchar* out)
{
    int x = 0;
#ifdef MORVEL_HAVE_AVX2_KERNELS
    if (kHasAvx2)
        x = PackRowAvx2(in, width, out);
#endif
    // At least 2 pixels remain after the vector loop. The tail rewrites the bytes its last store
    // zeroed, so this loop must run after it.
    for (out += 3 * x; x < width; ++x, out += 3) {
        out[0] = uchar(in[x]);
        out[1] = uchar(in[x] >> 8);
        out[2] = uchar(in[x] >> 16);
    }
}

void FilterRow(const uint32_t* row, int width, const int32_t* pairStart, const int32_t* index,
               const WeightPair* weights, uchar* out)
{
#ifdef MORVEL_HAVE_AVX2_KERNELS
    // Either path computes the same integer sums, so the choice never changes the pixels.
    if (kHasAvx2)
        return FilterRowAvx2(row, width, pairStart, index, weights, out);
#endif
    plain::FilterRow(row, width, pairStart, index, weights, out);
}

void FilterColumnRow(const uchar* const* rows, const int32_t* weights, int count, int bytes, uchar* out)
{
#ifdef MORVEL_HAVE_AVX2_KERNELS
    // AVX2 is used when the processor has it; otherwise the plain kernel gives identical bytes.
    if (kHasAvx2)
        return FilterColumnRowAvx2(rows, weights, count, bytes, out);
#endif
    plain::FilterColumnRow(rows, weights, count, bytes, out);
}

} // namespace morvel::resample_rows

#pragma once
// Row kernels of the two-pass resize with 32-bit sums, written over integer
// vectors and built for the processor found at run time. Integer arithmetic
// throughout: every build and every processor gives the same pixels.

#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace morvel::resample_rows {

// One reflection at each edge; a source narrower than the kernel's reach can
// reflect past the other edge, and such an index is held at that edge.
inline int32_t MirrorIndex(int64_t j, int32_t n)
{
    if (j < 0)
        j = -j;
    else if (j >= n)
        j = 2 * int64_t(n) - 1 - j;
    if (j < 0)
        return 0;
    if (j >= n)
        return n - 1;
    return int32_t(j);
}

// Two contributors' weights, each in four lanes (blue, green, red, unused).
using WeightPair = int32_t __attribute__((vector_size(32)));

// Contributor lists (pixel x's in [start[x], start[x + 1])) in pairs; an
// odd list ends with a pair whose second weight is 0.
struct PairedContributors {
    std::vector<int32_t> pairStart;
    std::vector<int32_t> index;
    std::vector<WeightPair> weights;
};
PairedContributors PairContributors(const int32_t* start, int pixels, const int32_t* index, const int32_t* weight);

// Four contributors' weights when every weight fits 16 bits (shrinking by
// about 2 and more): w0, w1 repeated four times, then w2, w3 likewise.
using WeightQuad = int16_t __attribute__((vector_size(32)));
struct QuadContributors {
    std::vector<int32_t> quadStart;
    std::vector<int32_t> index; // four per quad
    std::vector<WeightQuad> weights;
};
// Nothing (an empty quadStart) when a weight does not fit 16 bits.
QuadContributors QuadContributorsOf(const int32_t* start, int pixels, const int32_t* index, const int32_t* weight);

// 24-bit pixels to 32-bit ones (blue, green, red, 0), and back.
void UnpackRow(const uchar* in, int width, uint32_t* out);
void PackRow(const uint32_t* in, int width, uchar* out);

// Horizontal pass over one row of 32-bit pixels (the fourth byte unused):
// out (24-bit) pixel x = the clamped sum over the contributor pairs
// [pairStart[x], pairStart[x + 1]) of weights[p] x (row[index[2p]],
// row[index[2p + 1]]).
void FilterRow(const uint32_t* row, int width, const int32_t* pairStart, const int32_t* index,
               const WeightPair* weights, uchar* out);

// The same sums over quads of 16-bit weights.
void FilterRow(const uint32_t* row, int width, const QuadContributors& quads, uchar* out);

// The contributors of one horizontal pass in the fastest form their weights
// allow, and the row filter over them.
class HorizontalFilter {
public:
    HorizontalFilter(const int32_t* start, int pixels, const int32_t* index, const int32_t* weight);
    void Filter(const uint32_t* row, uchar* out) const;

private:
    int width_;
    QuadContributors quads_;
    PairedContributors pairs_;
};

// Vertical pass for one destination row: out[i] = the clamped sum over k <
// count of weights[k] x rows[k][i], for i < bytes.
void FilterColumnRow(const uchar* const* rows, const int32_t* weights, int count, int bytes, uchar* out);

// The same without processor-specific code (what other processors run).
namespace plain {
void FilterRow(const uint32_t* row, int width, const int32_t* pairStart, const int32_t* index,
               const WeightPair* weights, uchar* out);
void FilterRow(const uint32_t* row, int width, const QuadContributors& quads, uchar* out);
void FilterColumnRow(const uchar* const* rows, const int32_t* weights, int count, int bytes, uchar* out);
} // namespace plain

} // namespace morvel::resample_rows

// The processor-specific row kernels against their plain forms: both must
// give the same bytes on every input, odd lengths and edge pairs included.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/resample_rows.h"

namespace morvel::resample_rows {
namespace {

// A fixed-seed linear congruential generator, so every run feeds the same bytes. It returns the
// top 24 bits of the new state.
uint32_t Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

TEST(ResampleRows, FilterRowMatchesPlain)
{
    uint32_t state = 7;
    for (int width : {1, 2, 3, 17, 64}) {
        const int sourceWidth = 41;
        // The source pixels come from Next, so their top byte is always zero.
        std::vector<uint32_t> row(sourceWidth);
        for (uint32_t& pixel : row)
            pixel = Next(state);
        // The contributors of output x are index[start[x]] up to index[start[x + 1]]; start begins
        // at 0 and gains one entry per output pixel.
        std::vector<int32_t> start{0}, index, weight;
        for (int x = 0; x < width; ++x) {
            // Between 1 and 9 contributors per pixel, so both even and odd counts occur when they
            // are grouped into pairs.
            const int count = 1 + int(Next(state) % 9);
            for (int k = 0; k < count; ++k) {
                // Mostly neighbours, sometimes a reflected one far away.
                index.push_back(k % 4 == 3 ? int(Next(state) % sourceWidth) : (x + k) % sourceWidth);
                // Weights run from -40000 to 99999: negative, and wider than 16 bits.
                weight.push_back(int32_t(Next(state) % 140000) - 40000);
            }
            start.push_back(int32_t(index.size()));
        }
        const PairedContributors paired = PairContributors(start.data(), width, index.data(), weight.data());
        // Each output pixel is 3 bytes.
        std::vector<uchar> fast(static_cast<size_t>(width) * 3), plainOut(static_cast<size_t>(width) * 3);
        FilterRow(row.data(), width, paired.pairStart.data(), paired.index.data(), paired.weights.data(), fast.data());
        plain::FilterRow(row.data(), width, paired.pairStart.data(), paired.index.data(), paired.weights.data(),
                         plainOut.data());
        EXPECT_EQ(plainOut, fast) << width;

        // Weights within 16 bits also go by quads; all forms agree.
        for (int32_t& w : weight)
            w = w / 5;
        const PairedContributors pairs = PairContributors(start.data(), width, index.data(), weight.data());
        const QuadContributors quads = QuadContributorsOf(start.data(), width, index.data(), weight.data());
        // Quads must be built here, or the next comparisons would test nothing.
        ASSERT_FALSE(quads.quadStart.empty());
        plain::FilterRow(row.data(), width, pairs.pairStart.data(), pairs.index.data(), pairs.weights.data(),
                         plainOut.data());
        FilterRow(row.data(), width, quads, fast.data());
        EXPECT_EQ(plainOut, fast) << width;
        plain::FilterRow(row.data(), width, quads, fast.data());
        EXPECT_EQ(plainOut, fast) << width;
        // HorizontalFilter takes the ungrouped lists and must give the same bytes.
        const HorizontalFilter filter(start.data(), width, index.data(), weight.data());
        filter.Filter(row.data(), fast.data());
        EXPECT_EQ(plainOut, fast) << width;
    }
}

// Row lengths lie on and around 32 bytes, plus 1 and 3000, with 1, 2 and 7 rows. Weights run from
// -20000 to 79999.
TEST(ResampleRows, FilterColumnRowMatchesPlain)
{
    uint32_t state = 3;
    for (int bytes : {1, 31, 32, 33, 100, 3000}) {
        for (int count : {1, 2, 7}) {
            std::vector<std::vector<uchar>> data(static_cast<size_t>(count),
                                                 std::vector<uchar>(static_cast<size_t>(bytes)));
            std::vector<const uchar*> rows;
            std::vector<int32_t> weights;
            for (auto& row : data) {
                for (uchar& b : row)
                    b = uchar(Next(state));
                rows.push_back(row.data());
                weights.push_back(int32_t(Next(state) % 100000) - 20000);
            }
            std::vector<uchar> fast(static_cast<size_t>(bytes)), plainOut(static_cast<size_t>(bytes));
            FilterColumnRow(rows.data(), weights.data(), count, bytes, fast.data());
            plain::FilterColumnRow(rows.data(), weights.data(), count, bytes, plainOut.data());
            EXPECT_EQ(plainOut, fast) << bytes << " bytes, " << count << " rows";
        }
    }
}

TEST(ResampleRows, PackAndUnpackEveryWidth)
{
    uint32_t state = 9;
    for (int width = 1; width <= 40; ++width) {
        // Guard bytes around each row catch writes past its end.
        std::vector<uchar> bgr(size_t(width) * 3 + 8);
        for (uchar& b : bgr)
            b = uchar(Next(state));
        // Two extra entries preset to 0xDEADBEEF; the first one shows that UnpackRow wrote nothing
        // past width.
        std::vector<uint32_t> pixels(size_t(width) + 2, 0xDEADBEEF);
        UnpackRow(bgr.data(), width, pixels.data());
        // Byte 0 lands in the low byte, bytes 1 and 2 above it, and the top byte is zero.
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(uint32_t(bgr[3 * x]) | uint32_t(bgr[3 * x + 1]) << 8 | uint32_t(bgr[3 * x + 2]) << 16,
                      pixels[size_t(x)])
                << width << " " << x;
        EXPECT_EQ(0xDEADBEEFu, pixels[size_t(width)]);

        for (uint32_t& p : pixels)
            p = Next(state) | 0xFF000000u;
        std::vector<uchar> back(size_t(width) * 3 + 8, 0xA5);
        PackRow(pixels.data(), width, back.data());
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(uchar(pixels[size_t(x)] >> (8 * c)), back[size_t(3 * x + c)]) << width << " " << x;
        // The 0xA5 fill shows that PackRow wrote nothing past 3 * width bytes.
        EXPECT_EQ(0xA5, back[size_t(width) * 3]);
    }
}

} // namespace
} // namespace morvel::resample_rows

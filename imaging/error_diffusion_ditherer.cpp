// The multi-row error-diffusion engines, one loop driven by each kernel's
// table. Errors are kept undivided; a pixel adds (error + divisor / 2) /
// divisor of what reached it.

#include <algorithm>

#include "imaging/dither_engines.h"

namespace morvel::gifcodec {

namespace {
// clang-format off
constexpr ErrorDiffusionTap kStuckiTaps[] = {
    {0, 1, 8}, {0, 2, 4},
    {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
    {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1},
};
// Each tap is row, columns ahead, weight; in every table the weights add up to the kernel's
// divisor, so the whole error is spread.
constexpr ErrorDiffusionTap kSierraTaps[] = {
    {0, 1, 5}, {0, 2, 3},
    {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
    {2, -1, 2}, {2, 0, 3}, {2, 1, 2},
};
constexpr ErrorDiffusionTap kJaJuNiTaps[] = {
    {0, 1, 7}, {0, 2, 5},
    {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
    {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1},
};
constexpr ErrorDiffusionTap kSteveArcheTaps[] = {
    {0, 2, 32},
    {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},
    {2, -2, 12}, {2, 0, 26}, {2, 2, 12},
    {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5},
};
constexpr ErrorDiffusionTap kBurkesTaps[] = {
    {0, 1, 8}, {0, 2, 4},
    {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
};
// clang-format on
} // namespace

// {divisor, rows, guard cells per side, taps}
const ErrorDiffusionKernel kStuckiKernel{42, 3, 2, kStuckiTaps};
const ErrorDiffusionKernel kSierraKernel{32, 3, 2, kSierraTaps};
const ErrorDiffusionKernel kJaJuNiKernel{48, 3, 2, kJaJuNiTaps};
// Taps reach three rows down and three columns to either side, hence four rows and three guard
// cells.
const ErrorDiffusionKernel kSteveArcheKernel{200, 4, 3, kSteveArcheTaps};
const ErrorDiffusionKernel kBurkesKernel{32, 2, 2, kBurkesTaps};

// Each channel holds rows × stride cells, and the guard cells at both ends keep every tap's write
// inside its row.
TErrorDiffusionDitherer::TErrorDiffusionDitherer(int width, TColorLookup& lookup, const ErrorDiffusionKernel& kernel)
    : TDitherEngine(width, lookup), kernel_(kernel), stride_(std::max(width, 0) + 2 * kernel.guard),
      errors_(size_t(3) * size_t(kernel.rows) * size_t(stride_), 0), rowOrder_(size_t(kernel.rows)),
      tapOffsets_(kernel.taps.size())
{
    for (int r = 0; r < kernel.rows; ++r)
        rowOrder_[size_t(r)] = r;
    PlaceTaps();
}

// Where each tap lands relative to the current pixel of a channel, for the
// present row order and direction.
void TErrorDiffusionDitherer::PlaceTaps()
{
    for (size_t k = 0; k < kernel_.taps.size(); ++k) {
        const ErrorDiffusionTap& tap = kernel_.taps[k];
        // Offsets mirror on right-to-left rows: with stride 14, direction -1 and kernel row 1 in
        // storage row 1, the tap at offset -2 lands at 14 + 2 = 16.
        tapOffsets_[k] = ptrdiff_t(rowOrder_[size_t(tap.row)]) * stride_ + ptrdiff_t(tap.offset) * direction_;
    }
    currentRowOffset_ = ptrdiff_t(rowOrder_[0]) * stride_;
}

uint8_t TErrorDiffusionDitherer::DitherPixel(Rgb color, Rgb& chosen)
{
    const uint8_t input[3] = {color.red, color.green, color.blue};
    const ptrdiff_t channelSize = ptrdiff_t(kernel_.rows) * stride_;
    // Column 0 lies just after the left guard cells, so taps with negative offsets stay within the
    // row.
    int32_t* const pixel = errors_.data() + kernel_.guard + column_;
    int values[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t error = pixel[c * channelSize + currentRowOffset_];
        // Rounded division: error 50 with divisor 42 gives (50 + 21) / 42 = 1.
        values[c] = std::clamp(input[c] + (error + kernel_.divisor / 2) / kernel_.divisor, 0, 255);
    }
    const uint8_t index = lookup_.MapColor({uint8_t(values[0]), uint8_t(values[1]), uint8_t(values[2])}, chosen);
    const uint8_t output[3] = {chosen.red, chosen.green, chosen.blue};
    for (int c = 0; c < 3; ++c) {
        const int32_t error = values[c] - output[c];
        if (error == 0)
            continue;
        int32_t* const channel = pixel + c * channelSize;
        for (size_t k = 0; k < tapOffsets_.size(); ++k)
            channel[tapOffsets_[k]] += error * kernel_.taps[k].weight;
    }
    AdvanceColumn();
    return index;
}

void TErrorDiffusionDitherer::StartNextRow()
{
    const ptrdiff_t channelSize = ptrdiff_t(kernel_.rows) * stride_;
    // The finished row is cleared before the rotation, while currentRowOffset_ still names it;
    // rotating [0, 1, 2] to [1, 2, 0] then makes it the farthest row and the old next row current.
    for (int c = 0; c < 3; ++c)
        std::fill_n(errors_.data() + c * channelSize + currentRowOffset_, stride_, 0);
    std::rotate(rowOrder_.begin(), rowOrder_.begin() + 1, rowOrder_.end());
    TDitherEngine::StartNextRow();
    // Taps are placed again after the direction flips, so they follow both the new row order and
    // the new direction.
    PlaceTaps();
}

} // namespace morvel::gifcodec

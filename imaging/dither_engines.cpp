/*
 * Provides a base engine that maps each colour through the look-up while tracking a serpentine
 * column. The Floyd-Steinberg engine adds error kept in sixteenths, using one row per channel and
 * three carries along the row. Callers make Width() DitherPixel calls per row, then call
 * StartNextRow.
 */
#include "imaging/dither_engines.h"

#include <algorithm>

namespace morvel::gifcodec {

namespace {
inline int ClampByte(int value)
{
    return std::clamp(value, 0, 255);
}
inline uint8_t ChannelOf(const Rgb& c, int channel)
{
    return channel == 0 ? c.red : channel == 1 ? c.green : c.blue;
}
} // namespace

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup) : lookup_(lookup), width_(width)
{}

uint8_t TDitherEngine::DitherPixel(Rgb color, Rgb& chosen)
{
    const uint8_t index = lookup_.MapColor(color, chosen);
    AdvanceColumn();
    return index;
}

void TDitherEngine::StartNextRow()
{
    direction_ = -direction_;
    // For width 10, a left-to-right row is followed by direction -1 and column 9.
    column_ = direction_ > 0 ? 0 : width_ - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup)
{
    for (Channel& channel : channels_)
        channel.row.assign(size_t(std::max(width, 0)) + 2, 0);
}

uint8_t TFloydSteinbergDitherer::DitherPixel(Rgb color, Rgb& chosen)
{
    int values[3];
    for (int c = 0; c < 3; ++c) {
        const Channel& channel = channels_[c];
        // Error is summed in sixteenths and rounded, so 28 gives (28 + 8) / 16 = 2; the sum with
        // the input is clamped to a byte.
        values[c] = ClampByte(ChannelOf(color, c) + (channel.row[size_t(pointer_)] + channel.current + 8) / 16);
    }
    const uint8_t index = lookup_.MapColor({uint8_t(values[0]), uint8_t(values[1]), uint8_t(values[2])}, chosen);
    for (int c = 0; c < 3; ++c) {
        Channel& channel = channels_[c];
        const int32_t error = values[c] - ChannelOf(chosen, c);
        if (error == 0) {
            channel.current = 0;
            continue;
        }
        // The cell receives 3 of this error, 5 of the previous pixel's and 1 of the one before it;
        // 7 goes on to the next pixel of the row.
        channel.row[size_t(pointer_)] = channel.belowBehind + 3 * error;
        channel.belowBehind = channel.below + 5 * error;
        channel.below = error;
        channel.current = 7 * error;
    }
    pointer_ += direction_;
    AdvanceColumn();
    return index;
}

void TFloydSteinbergDitherer::StartNextRow()
{
    for (Channel& channel : channels_) {
        // The last pending sum is flushed and the carries are cleared, so no error runs into the
        // next row's first pixel.
        channel.row[size_t(pointer_)] = channel.belowBehind;
        channel.current = channel.below = channel.belowBehind = 0;
    }
    TDitherEngine::StartNextRow();
    pointer_ = direction_ > 0 ? 0 : width_ + 1;
}

} // namespace morvel::gifcodec

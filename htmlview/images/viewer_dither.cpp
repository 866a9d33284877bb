/*
 * Maps pixels to palette indices through a shared TColorLookup while tracking the column in
 * serpentine order. The caller must call DitherPixel once per pixel of a row, then StartNextRow,
 * which reverses the direction. The base engine takes the nearest colour. The Floyd-Steinberg
 * engine adds the rounded, carried error of neighbouring pixels before each lookup and spreads the
 * new error through per-channel rows.
 */
#include "htmlview/images/viewer_dither.h"

#include <algorithm>

namespace morvel::htmlview {

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup) : lookup_(lookup), width_(width)
{}

uint8_t TDitherEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                   uint8_t& outBlue)
{
    // No error is carried: the colour is looked up as given, and only the column moves.
    const uint8_t index = lookup_.MapColor(red, green, blue, outRed, outGreen, outBlue);
    AdvanceColumn();
    return index;
}

void TDitherEngine::StartNextRow()
{
    // The first call switches to right-to-left, so column starts at width - 1.
    direction_ = -direction_;
    column_ = direction_ == 1 ? 0 : width_ - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup& lookup) : TDitherEngine(width, lookup)
{
    // Cells run from 0 to width + 1: the row pointer starts on a padding cell at either end, so
    // reading one cell ahead and writing under the pointer stay in range in both directions.
    for (Channel& channel : channels_)
        channel.Errors.assign(size_t(width) + 2, 0);
}

uint8_t TFloydSteinbergEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                           uint8_t& outBlue)
{
    const std::array<int, 3> input{red, green, blue};
    std::array<int, 3> value{};
    for (size_t c = 0; c < 3; ++c) {
        const Channel& channel = channels_[c];
        const int ahead = channel.Errors[size_t(pointer_ + direction_)];
        // Adds the carried sixteenths with rounding: a cell of 20 and Current of 28 give (20 + 28
        // + 8) / 16 = 3. The clamp keeps the result a byte.
        value[c] = std::clamp(input[c] + (ahead + channel.Current + 8) / 16, 0, 255);
    }
    const uint8_t index =
        lookup_.MapColor(uint8_t(value[0]), uint8_t(value[1]), uint8_t(value[2]), outRed, outGreen, outBlue);
    const std::array<int, 3> chosen{outRed, outGreen, outBlue};
    for (size_t c = 0; c < 3; ++c) {
        Channel& channel = channels_[c];
        const int error = value[c] - chosen[c];
        // Each cell written sums 1, 5 and 3 sixteenths of the errors of three consecutive pixels
        // (e[k-2] + 5 e[k-1] + 3 e[k]). The 7/16 goes straight to the next pixel through Current.
        channel.Errors[size_t(pointer_)] = channel.BelowBehind + 3 * error;
        channel.BelowBehind = channel.Below + 5 * error;
        channel.Below = error;
        channel.Current = 7 * error;
    }
    pointer_ += direction_;
    AdvanceColumn();
    return index;
}

void TFloydSteinbergEngine::StartNextRow()
{
    for (Channel& channel : channels_) {
        // Flushes the last partial sum into the end cell and clears the carries, so no error runs
        // across a row end except through the error rows.
        channel.Errors[size_t(pointer_)] = channel.BelowBehind;
        channel.Current = 0;
        channel.Below = 0;
        channel.BelowBehind = 0;
    }
    TDitherEngine::StartNextRow();
    // Puts the pointer on the padding cell at the end where the new direction starts.
    pointer_ = direction_ == 1 ? 0 : width_ + 1;
}

} // namespace morvel::htmlview

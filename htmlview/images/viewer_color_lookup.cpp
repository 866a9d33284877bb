/*
 * Implements the two nearest-colour look-ups used by colour reduction. The fast one caches a
 * palette index for each 5-5-5 cell of colour space. The cube look-up computes its index by
 * arithmetic.
 */
#include "htmlview/images/viewer_color_lookup.h"

#include <cstdlib>

namespace morvel::htmlview {

TFastColorLookup::TFastColorLookup(const TPalette& palette)
    : TColorLookup(int(CopyPalette(palette).size())), palette_(CopyPalette(palette))
{
    // A value of -1 marks a cell that is not yet decided. Each palette colour claims its own cell
    // for the lowest index that falls there.
    cache_.fill(-1);
    for (size_t i = 0; i < palette_.size(); ++i) {
        int16_t& cell = cache_[size_t(CellOf(qRed(palette_[i]), qGreen(palette_[i]), qBlue(palette_[i])))];
        if (cell == -1)
            cell = int16_t(i);
    }
}

uint8_t TFastColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                   uint8_t& outBlue)
{
    int16_t& cell = cache_[size_t(CellOf(red, green, blue))];
    if (cell == -1) {
        int best = 0;
        // The start value exceeds the largest possible distance, 765, so the first entry always
        // wins. Ties keep the lower index because the comparison is strict.
        int bestDistance = 0x30000;
        for (size_t i = 0; i < palette_.size(); ++i) {
            const int distance = std::abs(qRed(palette_[i]) - red) + std::abs(qGreen(palette_[i]) - green) +
                                 std::abs(qBlue(palette_[i]) - blue);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        cell = int16_t(best);
    }
    // With an empty palette the index stays 0 and the colour is black.
    const QRgb chosen = palette_.empty() ? qRgb(0, 0, 0) : palette_[size_t(cell)];
    outRed = uint8_t(qRed(chosen));
    outGreen = uint8_t(qGreen(chosen));
    outBlue = uint8_t(qBlue(chosen));
    return uint8_t(cell);
}

uint8_t TNetscapeColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                       uint8_t& outBlue)
{
    // Each channel maps to steps of 51: 128 gives 2, that is 102, and 255 gives 5. Pure red (255,
    // 0, 0) therefore maps to index 180.
    const int r = (red + 3) / 51;
    const int g = (green + 3) / 51;
    const int b = (blue + 3) / 51;
    outRed = uint8_t(51 * r);
    outGreen = uint8_t(51 * g);
    outBlue = uint8_t(51 * b);
    return uint8_t(36 * r + 6 * g + b);
}

} // namespace morvel::htmlview

/*
 * Maps colours to the nearest of up to 256 palette entries: the constructor stores them and notes
 * in inverse_ the first index of each cell.
 */
#include "imaging/color_lookup.h"

#include <cstdlib>

namespace morvel::gifcodec {

TFastColorLookup::TFastColorLookup(const Palette& palette)
    : TColorLookupOf(int(std::min<qsizetype>(palette.size(), 256)))
{
    inverse_.fill(-1);
    for (int i = 0; i < colors_; ++i) {
        const QRgb c = palette[i];
        const Rgb entry = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
        entries_[size_t(i)] = entry;
        int16_t& cell = inverse_[CellOf(entry)];
        if (cell == -1)
            cell = int16_t(i);
    }
}

int TFastColorLookup::Nearest(Rgb color) const
{
    int best = 0;
    // Starts above the largest possible distance, 3 × 255 = 765, so the first entry always wins;
    // ties keep the lower index.
    int bestDistance = 0x30000;
    for (int i = 0; i < colors_; ++i) {
        const Rgb& e = entries_[size_t(i)];
        const int distance =
            std::abs(color.red - e.red) + std::abs(color.green - e.green) + std::abs(color.blue - e.blue);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace morvel::gifcodec

#include "imaging/color_lookup.h"

#include <cstdlib>

namespace morvel::gifcodec {

namespace {
int CacheCell(Rgb c)
{
    return ((c.blue >> 3) << 10) | ((c.green >> 3) << 5) | (c.red >> 3);
}
} // namespace

TFastColorLookup::TFastColorLookup(const Palette& palette) : TColorLookup(int(std::min<qsizetype>(palette.size(), 256)))
{
    inverse_.fill(-1);
    for (int i = 0; i < colors_; ++i) {
        const QRgb c = palette[i];
        entries_[size_t(i)] = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
        int16_t& cell = inverse_[size_t(CacheCell(entries_[size_t(i)]))];
        if (cell == -1)
            cell = int16_t(i);
    }
}

uint8_t TFastColorLookup::MapColor(Rgb color, Rgb& chosen)
{
    int16_t& cell = inverse_[size_t(CacheCell(color))];
    if (cell == -1) {
        int best = 0;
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
        cell = int16_t(best);
    }
    chosen = entries_[size_t(cell)];
    return uint8_t(cell);
}

uint8_t TNetscapeColorLookup::MapColor(Rgb color, Rgb& chosen)
{
    const int red = (color.red + 3) / 51;
    const int green = (color.green + 3) / 51;
    const int blue = (color.blue + 3) / 51;
    chosen = {uint8_t(51 * red), uint8_t(51 * green), uint8_t(51 * blue)};
    return uint8_t(36 * red + 6 * green + blue);
}

uint8_t TGrayScaleLookup::MapColor(Rgb color, Rgb& chosen)
{
    const uint8_t y = uint8_t((77 * color.red + 150 * color.green + 29 * color.blue) >> 8);
    chosen = {y, y, y};
    return y;
}

uint8_t TMonochromeLookup::MapColor(Rgb color, Rgb& chosen)
{
    if (77 * color.red + 150 * color.green + 29 * color.blue < 32513) {
        chosen = {0, 0, 0};
        return 0;
    }
    chosen = {255, 255, 255};
    return 1;
}

} // namespace morvel::gifcodec

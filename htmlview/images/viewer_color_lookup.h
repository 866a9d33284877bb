// Nearest-colour look-ups of the viewer's colour reduction.
#pragma once

#include "htmlview/images/viewer_palettes.h"

#include <array>
#include <cstdint>

namespace morvel::htmlview {

class TColorLookup {
public:
    explicit TColorLookup(int colors) : colors_(colors) {}
    virtual ~TColorLookup() = default;

    int Colors() const { return colors_; }
    // The palette index for the colour; the out values are that entry's colour.
    virtual uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                             uint8_t& outBlue) = 0;

private:
    int colors_;
};

// Linear search by |dR| + |dG| + |dB| behind a cache of 5-5-5 cells: the
// first colour to reach a cell decides it for every later colour in it.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const TPalette& palette);
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;

private:
    static int CellOf(int red, int green, int blue) { return (blue >> 3) << 10 | (green >> 3) << 5 | red >> 3; }

    TPalette palette_;
    std::array<int16_t, 32768> cache_;
};

// The 216-colour cube of MakeCubePalette, by arithmetic.
class TNetscapeColorLookup : public TColorLookup {
public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    uint8_t MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                     uint8_t& outBlue) override;
};

} // namespace morvel::htmlview

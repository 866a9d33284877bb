#pragma once
// Mapping a colour to a palette index: by nearest palette entry with a 5-5-5
// cache, by the 216-colour cube, by grey level, or to black and white.

#include <array>
#include <cstdint>

#include "imaging/pixel_format.h"

namespace morvel::gifcodec {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class TColorLookup {
public:
    explicit TColorLookup(int colors) : colors_(colors) {}
    TColorLookup(const TColorLookup&) = delete;
    TColorLookup& operator=(const TColorLookup&) = delete;
    virtual ~TColorLookup() = default;

    int Colors() const { return colors_; }
    // Palette index for the colour; chosen receives the palette's colour.
    virtual uint8_t MapColor(Rgb color, Rgb& chosen) = 0;

protected:
    int colors_;
};

// Nearest entry by |dR| + |dG| + |dB|, the first of equal distances winning,
// remembered per 5-5-5 cell: every later colour of the cell gets that index.
class TFastColorLookup : public TColorLookup {
public:
    explicit TFastColorLookup(const Palette& palette); // up to 256 entries
    uint8_t MapColor(Rgb color, Rgb& chosen) override;

private:
    std::array<Rgb, 256> entries_{};
    std::array<int16_t, 32768> inverse_;
};

// The 216-colour cube of MakeCubePalette: index 36 r + 6 g + b of levels 0-5.
class TNetscapeColorLookup : public TColorLookup {
public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    uint8_t MapColor(Rgb color, Rgb& chosen) override;
};

// 256 greys: (77 R + 150 G + 29 B) shr 8.
class TGrayScaleLookup : public TColorLookup {
public:
    TGrayScaleLookup() : TColorLookup(256) {}
    uint8_t MapColor(Rgb color, Rgb& chosen) override;
};

// Index 0 black, 1 white.
class TMonochromeLookup : public TColorLookup {
public:
    TMonochromeLookup() : TColorLookup(2) {}
    uint8_t MapColor(Rgb color, Rgb& chosen) override;
};

} // namespace morvel::gifcodec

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

// Where the channels of a true-colour pixel lie: bytes a pixel, then the
// offsets of red, green and blue within it.
struct PixelLayout {
    int bytes;
    int red;
    int green;
    int blue;
};
inline constexpr PixelLayout kBgr24Layout{3, 2, 1, 0};
inline constexpr PixelLayout kRgb24Layout{3, 0, 1, 2};
inline constexpr PixelLayout kBgrx32Layout{4, 2, 1, 0};

class TColorLookup {
public:
    explicit TColorLookup(int colors) : colors_(colors) {}
    TColorLookup(const TColorLookup&) = delete;
    TColorLookup& operator=(const TColorLookup&) = delete;
    virtual ~TColorLookup() = default;

    int Colors() const { return colors_; }
    // Palette index for the colour; chosen receives the palette's colour.
    virtual uint8_t MapColor(Rgb color, Rgb& chosen) = 0;
    // Indices for a row of pixels, each as MapColor gives it, visited from
    // the left when direction is +1 and from the right when it is -1: the
    // order matters to a look-up that remembers.
    virtual void MapRow(const uint8_t* row, PixelLayout layout, uint8_t* indices, int width, int direction) = 0;
    // Whether answers never depend on earlier calls: then rows may be mapped
    // in any order and on several threads at once.
    virtual bool OrderFree() const = 0;

protected:
    int colors_;
};

// Both operations written once over the descendant's inline Map, so that a
// whole row costs one virtual call. A look-up whose answers do not depend on
// what it saw before says kOrderFree and is visited left to right always.
template <class Derived>
class TColorLookupOf : public TColorLookup {
public:
    using TColorLookup::TColorLookup;

    uint8_t MapColor(Rgb color, Rgb& chosen) final { return Self().Map(color, chosen); }
    bool OrderFree() const final { return Derived::kOrderFree; }
    void MapRow(const uint8_t* row, PixelLayout layout, uint8_t* indices, int width, int direction) final
    {
        auto mapAt = [&](int x) {
            const uint8_t* pixel = row + layout.bytes * x;
            Rgb chosen;
            return Self().Map({pixel[layout.red], pixel[layout.green], pixel[layout.blue]}, chosen);
        };
        if (Derived::kOrderFree || direction > 0) {
            for (int x = 0; x < width; ++x)
                indices[x] = mapAt(x);
        } else {
            for (int x = width - 1; x >= 0; --x)
                indices[x] = mapAt(x);
        }
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

// Nearest entry by |dR| + |dG| + |dB|, the first of equal distances winning,
// remembered per 5-5-5 cell: every later colour of the cell gets that index.
class TFastColorLookup : public TColorLookupOf<TFastColorLookup> {
public:
    static constexpr bool kOrderFree = false;
    explicit TFastColorLookup(const Palette& palette); // up to 256 entries
    uint8_t Map(Rgb color, Rgb& chosen)
    {
        int16_t& cell = inverse_[CellOf(color)];
        if (cell == -1)
            cell = int16_t(Nearest(color));
        chosen = entries_[size_t(cell)];
        return uint8_t(cell);
    }

private:
    static size_t CellOf(Rgb c) { return size_t(((c.blue >> 3) << 10) | ((c.green >> 3) << 5) | (c.red >> 3)); }
    int Nearest(Rgb color) const;

    std::array<Rgb, 256> entries_{};
    std::array<int16_t, 32768> inverse_;
};

// The 216-colour cube of MakeCubePalette: index 36 r + 6 g + b of levels 0-5.
class TNetscapeColorLookup : public TColorLookupOf<TNetscapeColorLookup> {
public:
    static constexpr bool kOrderFree = true;
    TNetscapeColorLookup() : TColorLookupOf(216) {}
    uint8_t Map(Rgb color, Rgb& chosen) const
    {
        const int red = kLevel[color.red];
        const int green = kLevel[color.green];
        const int blue = kLevel[color.blue];
        chosen = {uint8_t(51 * red), uint8_t(51 * green), uint8_t(51 * blue)};
        return uint8_t(36 * red + 6 * green + blue);
    }

private:
    // (value + 3) div 51 for every byte: a load instead of a division.
    static constexpr std::array<uint8_t, 256> kLevel = [] {
        std::array<uint8_t, 256> level{};
        for (int v = 0; v < 256; ++v)
            level[size_t(v)] = uint8_t((v + 3) / 51);
        return level;
    }();
};

// 256 greys: (77 R + 150 G + 29 B) shr 8.
class TGrayScaleLookup : public TColorLookupOf<TGrayScaleLookup> {
public:
    static constexpr bool kOrderFree = true;
    TGrayScaleLookup() : TColorLookupOf(256) {}
    uint8_t Map(Rgb color, Rgb& chosen) const
    {
        const uint8_t y = uint8_t((77 * color.red + 150 * color.green + 29 * color.blue) >> 8);
        chosen = {y, y, y};
        return y;
    }
};

// Index 0 black, 1 white.
class TMonochromeLookup : public TColorLookupOf<TMonochromeLookup> {
public:
    static constexpr bool kOrderFree = true;
    TMonochromeLookup() : TColorLookupOf(2) {}
    uint8_t Map(Rgb color, Rgb& chosen) const
    {
        const bool white = 77 * color.red + 150 * color.green + 29 * color.blue >= 32513;
        chosen = white ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        return white ? 1 : 0;
    }
};

} // namespace morvel::gifcodec

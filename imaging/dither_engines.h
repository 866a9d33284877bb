#pragma once
// Dither engines: each hands out one palette index per pixel in serpentine
// order (row 0 left to right, then alternately right to left), spreading the
// colour error over pixels not yet visited. All arithmetic is integer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/color_lookup.h"

namespace morvel::gifcodec {

// Nearest colour, no error spread.
class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup);
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;
    virtual ~TDitherEngine() = default;

    // Index for the pixel at Column(); moves to the next column.
    virtual uint8_t DitherPixel(Rgb color, Rgb& chosen);
    virtual void StartNextRow();
    void AdvanceColumn() { column_ += direction_; }

    int Column() const { return column_; }
    int Direction() const { return direction_; }
    int Width() const { return width_; }

protected:
    TColorLookup& lookup_; // not owned
    int width_;
    int direction_ = 1;
    int column_ = 0;
};

// One error row per channel serving as this row's input and the next row's
// output, with the error carried along the row in three values.
class TFloydSteinbergDitherer : public TDitherEngine {
public:
    TFloydSteinbergDitherer(int width, TColorLookup& lookup);
    uint8_t DitherPixel(Rgb color, Rgb& chosen) override;
    void StartNextRow() override;

private:
    struct Channel {
        std::vector<int32_t> row; // width + 2 cells
        int32_t current = 0;      // C: to the next pixel of this row
        int32_t below = 0;        // B
        int32_t belowBehind = 0;  // P
    };
    int Diffuse(Channel& channel, int input, int& cell);
    Channel channels_[3];
    int pointer_ = 0; // cell of the current pixel
};

// One weight of an error-diffusion kernel: row 0 is the current row; the
// offset counts columns ahead in the row's direction.
struct ErrorDiffusionTap {
    int8_t row;
    int8_t offset;
    uint8_t weight;
};

struct ErrorDiffusionKernel {
    int divisor;
    int rows;  // error rows kept, the current one included
    int guard; // cells beyond each end of a row
    std::span<const ErrorDiffusionTap> taps;
};

// The multi-row kernels, driven by their table.
class TErrorDiffusionDitherer : public TDitherEngine {
public:
    TErrorDiffusionDitherer(int width, TColorLookup& lookup, const ErrorDiffusionKernel& kernel);
    uint8_t DitherPixel(Rgb color, Rgb& chosen) override;
    void StartNextRow() override;

private:
    void PlaceTaps();
    const ErrorDiffusionKernel& kernel_;
    int stride_;
    std::vector<int32_t> errors_;       // [channel][row][width + 2 guard]
    std::vector<int> rowOrder_;         // rowOrder_[r]: storage row of kernel row r
    std::vector<ptrdiff_t> tapOffsets_; // of each tap from the current cell
    ptrdiff_t currentRowOffset_ = 0;    // of row 0 within a channel
};

extern const ErrorDiffusionKernel kStuckiKernel;
extern const ErrorDiffusionKernel kSierraKernel;
extern const ErrorDiffusionKernel kJaJuNiKernel;
extern const ErrorDiffusionKernel kSteveArcheKernel;
extern const ErrorDiffusionKernel kBurkesKernel;

// The kernels three rows deep and five columns wide.
class T5by3Ditherer : public TErrorDiffusionDitherer {
public:
    using TErrorDiffusionDitherer::TErrorDiffusionDitherer;
};

class TStuckiDitherer : public T5by3Ditherer {
public:
    TStuckiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, kStuckiKernel) {}
};
class TSierraDitherer : public T5by3Ditherer {
public:
    TSierraDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, kSierraKernel) {}
};
class TJaJuNiDitherer : public T5by3Ditherer {
public:
    TJaJuNiDitherer(int width, TColorLookup& lookup) : T5by3Ditherer(width, lookup, kJaJuNiKernel) {}
};
class TSteveArcheDitherer : public TErrorDiffusionDitherer {
public:
    TSteveArcheDitherer(int width, TColorLookup& lookup) : TErrorDiffusionDitherer(width, lookup, kSteveArcheKernel) {}
};
class TBurkesDitherer : public TErrorDiffusionDitherer {
public:
    TBurkesDitherer(int width, TColorLookup& lookup) : TErrorDiffusionDitherer(width, lookup, kBurkesKernel) {}
};

} // namespace morvel::gifcodec

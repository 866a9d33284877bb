// The viewer's two dither engines: nearest colour, and Floyd-Steinberg error
// diffusion. Rows run serpentine: even rows left to right, odd rows back.
#pragma once

#include "htmlview/images/viewer_color_lookup.h"

#include <array>
#include <vector>

namespace morvel::htmlview {

class TDitherEngine {
public:
    TDitherEngine(int width, TColorLookup& lookup);
    virtual ~TDitherEngine() = default;

    int Column() const { return column_; }
    int Direction() const { return direction_; }

    virtual uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                                uint8_t& outBlue);
    virtual void StartNextRow();

protected:
    void AdvanceColumn() { column_ += direction_; }

    TColorLookup& lookup_;
    int width_;
    int direction_ = 1;
    int column_ = 0;
};

// One error row per channel of width + 2 cells, read one cell ahead of the
// row pointer and written under it, with the carried errors of the current
// pixel (7/16), below (5/16) and below-behind (1/16 + 3/16 of the next).
class TFloydSteinbergEngine : public TDitherEngine {
public:
    TFloydSteinbergEngine(int width, TColorLookup& lookup);

    uint8_t DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& outRed, uint8_t& outGreen,
                        uint8_t& outBlue) override;
    void StartNextRow() override;

private:
    struct Channel {
        std::vector<int> Errors;
        int Current = 0;     // C
        int Below = 0;       // B
        int BelowBehind = 0; // P
    };

    std::array<Channel, 3> channels_;
    int pointer_ = 0;
};

} // namespace morvel::htmlview

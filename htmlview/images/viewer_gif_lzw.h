// LZW decoding of one GIF frame, least significant bit first, into the
// frame's pixel buffer (row by row, or in the four interlace passes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvel::htmlview {

struct TGifImageDescriptor;

// Places decoded pixels: rows in order, or interlaced in passes starting at
// rows 0, 4, 2, 1 with steps 8, 8, 4, 2; after the fourth pass further data
// starts again at row 0. Pixels outside the clipped buffer are dropped.
class TGifPixelPlacer {
public:
    TGifPixelPlacer(int width, int height, bool interlaced, int clipWidth, int clipHeight, uint8_t* pixels);

    void Put(uint8_t index);
    // Nothing more can land in the buffer (rows in order, past the last).
    bool Finished() const { return finished_; }

private:
    void NextRow();

    int width_, height_;
    bool interlaced_;
    int clipWidth_, clipHeight_;
    uint8_t* pixels_;
    int x_ = 0, y_ = 0, pass_ = 0;
    bool finished_ = false;
};

class TGifLzwDecoder {
public:
    static constexpr int MaxCodes = 4096;

    // Throws EGifError: a minimum code size outside 2..11, data that does
    // not begin with a clear code, a clear code followed by the end code,
    // a code past the next free one. Data that runs short is no error.
    void Decode(const uint8_t* data, size_t size, int minCodeSize, TGifPixelPlacer& placer);

private:
    void OutputString(int code, TGifPixelPlacer& placer);

    std::array<uint16_t, MaxCodes> prefix_{};
    std::array<uint8_t, MaxCodes> suffix_{};
    std::array<uint8_t, MaxCodes> first_{};
    std::array<uint16_t, MaxCodes> length_{};
    std::array<uint8_t, MaxCodes> stack_{};
};

// Decodes the frame's data into its (clipped, zero-filled) pixel buffer.
void DecodeGifLzw(const std::vector<uint8_t>& data, int minCodeSize, const TGifImageDescriptor& image,
                  std::vector<uint8_t>& pixels);

} // namespace morvel::htmlview

/*
 * Turns one frame's pixel indices into a GIF image data block. EncodePixels sets the code sizes
 * and reserved codes, then the subclass's ScanPixels pulls pixels and emits codes, and finally the
 * end code and a zero terminator are written. NextPixel and NextPixels walk rows in file order,
 * following the four interlace passes when asked, and reject indices not below the colour count.
 * Codes are packed low bit first into bitBucket_ and sent through a TGIFWriter that exists only
 * for the duration of the call.
 */
#include "imaging/gif/gif_encoder.h"

#include "imaging/gif/gif_errors.h"
#include "imaging/gif/gif_io.h"
#include "imaging/gif/lzw_encoder.h"
#include "imaging/gif/rle_encoder.h"

#include <algorithm>

namespace morvel::gifcodec {

namespace {

// clang-format off
constexpr int kPassStart[4] = {0, 4, 2, 1};
// With height 10, interlaced rows come in the order 0,8, then 4, then 2,6, then 1,3,5,7,9.
constexpr int kPassStep[4]  = {8, 8, 4, 2};
// clang-format on

} // namespace

void TGIFEncoder::EncodePixels(QIODevice& stream, int bits, int colorCount, const uint8_t* pixels, bool interlace,
                               int height, int width)
{
    // Minimum code size is at least 2: a 1-bit table still writes 2, giving clear code 4, end code
    // 5 and first free code 6.
    bitsPerPixel_ = std::max(bits, 2);
    gifio::WriteByte(stream, static_cast<uint8_t>(bitsPerPixel_));
    initialCodeSize_ = bitsPerPixel_ + 1;
    codeSize_ = initialCodeSize_;
    highestCode_ = (1 << codeSize_) - 1;
    clearCode_ = 1 << bitsPerPixel_;
    endCode_ = clearCode_ + 1;
    baseCode_ = clearCode_ + 2;
    bitBucket_ = 0;
    bitCount_ = 0;
    clearFlag_ = false;

    pixels_ = pixels;
    current_ = pixels;
    colorCount_ = colorCount;
    width_ = width;
    height_ = height;
    interlace_ = interlace;
    row_ = 0;
    pass_ = 0;
    rowLeft_ = width;
    // Null pixels or an empty size leave nothing to scan, yet the end code and terminator are
    // still written.
    pixelsLeft_ = (pixels && width > 0 && height > 0) ? int64_t(width) * height : 0;

    TGIFWriter writer(stream);
    writer_ = &writer;
    if (pixelsLeft_ > 0)
        ScanPixels();
    EmitCode(endCode_);
    writer.Flush();
    // writer_ points at the local writer, so it is cleared before the writer goes out of scope.
    writer_ = nullptr;
    gifio::WriteByte(stream, 0);
}

void TGIFEncoder::FlushBits()
{
    writer_->WriteByte(static_cast<uint8_t>(bitBucket_));
    bitBucket_ = 0;
    bitCount_ = 0;
}

void TGIFEncoder::ClearTable()
{
    clearFlag_ = true;
    EmitCode(clearCode_);
}

int TGIFEncoder::NextPixel()
{
    const int pixel = *current_++;
    --pixelsLeft_;
    if (--rowLeft_ == 0)
        NextRow();
    if (pixel >= colorCount_)
        RaiseGIFError(GIFMessage::ColorNotInTable);
    return pixel;
}

std::span<const uint8_t> TGIFEncoder::NextPixels()
{
    if (pixelsLeft_ <= 0)
        return {};
    const uint8_t* start = current_;
    int count = rowLeft_;
    // Indices are bytes, so a full table needs no check.
    if (colorCount_ < 256) {
        const uint8_t* bad = std::find_if(start, start + count, [this](uint8_t pixel) { return pixel >= colorCount_; });
        // Only a bad pixel at the start of the run raises; a later one cuts the span short, and
        // the following call then starts on it and raises.
        if (bad == start)
            RaiseGIFError(GIFMessage::ColorNotInTable);
        count = static_cast<int>(bad - start);
    }
    pixelsLeft_ -= count;
    rowLeft_ -= count;
    current_ += count;
    if (rowLeft_ == 0)
        NextRow();
    return {start, static_cast<size_t>(count)};
}

void TGIFEncoder::NextRow()
{
    rowLeft_ = width_;
    if (!interlace_) {
        ++row_;
    } else {
        row_ += kPassStep[pass_];
        // A loop rather than a single step, because small heights skip whole passes: height 3 ends
        // pass 0 at row 8, pass 1 starts at 4, which is also out of range, so pass 2 starts at row
        // 2.
        while (row_ >= height_ && pass_ < 3) {
            ++pass_;
            row_ = kPassStart[pass_];
        }
    }
    if (row_ < height_)
        current_ = pixels_ + static_cast<size_t>(row_) * width_;
    else
        pixelsLeft_ = 0;
}

std::unique_ptr<TGIFEncoder> MakeGIFEncoder(int encoderKind)
{
    if (encoderKind == 1)
        return std::make_unique<TRLEEncoder>();
    return std::make_unique<TLZWEncoder>();
}

} // namespace morvel::gifcodec

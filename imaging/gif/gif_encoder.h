#pragma once
// Base of the frame encoders: pixel order, code packing and framing.

#include "imaging/gif/gif_writer.h"

#include <QIODevice>
#include <cstdint>
#include <memory>
#include <span>

namespace morvel::gifcodec {

class TGIFEncoder {
public:
    virtual ~TGIFEncoder() = default;

    // Writes the minimum code size byte, the codes in sub-blocks and the
    // terminator. Every pixel must be below colorCount.
    void EncodePixels(QIODevice& stream, int bits, int colorCount, const uint8_t* pixels, bool interlace, int height,
                      int width);

protected:
    virtual void EmitCode(int code)
    {
        bitBucket_ |= static_cast<uint32_t>(code) << bitCount_;
        bitCount_ += codeSize_;
        while (bitCount_ >= 8) {
            writer_->WriteByte(static_cast<uint8_t>(bitBucket_));
            bitBucket_ >>= 8;
            bitCount_ -= 8;
        }
        if (code == endCode_ && bitCount_ > 0)
            FlushBits();
    }
    virtual void ClearTable();
    virtual void ScanPixels() = 0;

    bool PixelsLeft() const { return pixelsLeft_ > 0; }
    // The next pixel in file order; "Color not in color table" when it is
    // not below the colour count.
    int NextPixel();
    // The next pixels in file order, at most the rest of a row: those before
    // the first pixel that is not below the colour count, which raises
    // "Color not in color table" when it comes first. Empty when no pixels
    // are left.
    std::span<const uint8_t> NextPixels();

    int bitsPerPixel_ = 0;
    int initialCodeSize_ = 0;
    int codeSize_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int baseCode_ = 0;
    int highestCode_ = 0;
    bool clearFlag_ = false;

private:
    void NextRow();
    void FlushBits();

    TGIFWriter* writer_ = nullptr;
    uint32_t bitBucket_ = 0;
    int bitCount_ = 0;

    const uint8_t* pixels_ = nullptr;
    const uint8_t* current_ = nullptr;
    int colorCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool interlace_ = false;
    int64_t pixelsLeft_ = 0;
    int rowLeft_ = 0;
    int row_ = 0;
    int pass_ = 0;
};

// EncoderKind 1 chooses the run-length encoder, anything else LZW.
std::unique_ptr<TGIFEncoder> MakeGIFEncoder(int encoderKind);

} // namespace morvel::gifcodec

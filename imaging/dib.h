#pragma once
// Row access to bitmaps for the colour reduction: a reader that brings a
// bitmap to a pixel format and hands out its rows, and a writer that builds
// a new 8-bit (with colour table) or 24-bit picture row by row and stores it
// into a bitmap when it is destroyed.

#include <QImage>
#include <cstdint>

#include "imaging/gif_stream_helpers.h"
#include "imaging/pixel_format.h"

namespace morvel::gifcodec {

class TDIB {
public:
    TDIB(QImage& bitmap, TPixelFormat format) : bitmap_(bitmap), pixelFormat_(format) {}
    TDIB(const TDIB&) = delete;
    TDIB& operator=(const TDIB&) = delete;
    virtual ~TDIB() = default;

    QImage& Bitmap() const { return bitmap_; }
    TPixelFormat PixelFormat() const { return pixelFormat_; }

protected:
    QImage& bitmap_; // not owned
    TPixelFormat pixelFormat_;
};

// Converts the caller's bitmap in place to the format (a 24-bit row is blue,
// green, red per pixel).
class TDIBReader : public TDIB {
public:
    TDIBReader(QImage& bitmap, TPixelFormat format);

    int Width() const { return bitmap_.width(); }
    int Height() const { return bitmap_.height(); }
    // EInvalidGraphicOperation for a row outside the bitmap.
    const uint8_t* ScanLine(int row) const;
};

// Only 8-bit (GIFException "Unsupported PixelFormat" otherwise) and 24-bit;
// a width or height of 0 is "Invalid image dimensions". An 8-bit picture gets
// a colour table of 256 entries: the palette's, then black.
class TDIBWriter : public TDIB {
public:
    TDIBWriter(QImage& bitmap, const Palette& palette, int width, int height, TPixelFormat format);
    ~TDIBWriter() override; // stores the pixels into the bitmap

    // Pixels are made on the first call; EOutOfMemory "Failed to allocate
    // memory for GIF DIB" when that fails; EInvalidGraphicOperation for a row
    // outside the picture.
    uint8_t* ScanLine(int row);

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    Palette palette_;
    int width_;
    int height_;
    QImage pixels_;
};

} // namespace morvel::gifcodec

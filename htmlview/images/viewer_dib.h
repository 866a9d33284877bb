// Row access to the pixels of a picture for the colour reduction, and the
// header arithmetic of a device-independent bitmap.
#pragma once

#include <QImage>
#include <cstdint>

namespace morvel::htmlview {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

TPixelFormat PixelFormatOf(const QImage& image);
int BitsPerPixel(TPixelFormat format);

struct TBitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    int64_t biSizeImage = 0;
};

// ((bits * width + alignment - 1) rounded down to the alignment) / 8.
int64_t ScanlineBytes(int width, int bitsPerPixel, int alignmentBits);

// Header of a 1-, 4-, 8- or 24-bit DIB of the picture. Raises
// "Bitmap image is not valid" for a null picture and "Invalid pixel format"
// for other formats.
void MakeDIBHeader(const QImage& bitmap, TBitmapInfoHeader& header, TPixelFormat format);

// Header size (40 plus the colour table up to 8 bits) and pixel size.
void DIBSizes(const QImage& bitmap, TPixelFormat format, int& infoHeaderSize, int64_t& imageSize);

// The picture converted to 24 bits, rows read-only.
class TDIBReader {
public:
    explicit TDIBReader(const QImage& bitmap);
    int Width() const { return pixels_.width(); }
    int Height() const { return pixels_.height(); }
    // Three bytes per pixel: red, green, blue.
    const uint8_t* ScanLine(int row) const;

private:
    QImage pixels_;
};

// 8-bit rows of a picture whose size and colour table are already set.
class TDIBWriter {
public:
    explicit TDIBWriter(QImage& bitmap);
    uint8_t* ScanLine(int row);

private:
    QImage& bitmap_;
    bool hasDIB_ = false;
};

} // namespace morvel::htmlview

/*
 * Classifies Qt image formats into the viewer's pixel formats, works out the header fields and
 * byte sizes of a device-independent bitmap, and gives row access for the colour reduction.
 * MakeDIBHeader feeds DIBSizes, and ScanlineBytes supplies its 32-bit row rounding. TDIBReader
 * reads from its own 24-bit RGB copy of a picture. TDIBWriter writes straight into the caller's
 * 8-bit indexed picture. Failures throw GIFException or EInvalidGraphicOperation.
 */
#include "htmlview/images/viewer_dib.h"

#include "htmlview/images/viewer_errors.h"

namespace morvel::htmlview {

// Grayscale8 counts as 8-bit alongside Indexed8; every format not listed here, such as the other
// 16-bit or alpha variants, falls to pfDevice.
TPixelFormat PixelFormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return TPixelFormat::pf1bit;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return TPixelFormat::pf8bit;
    case QImage::Format_RGB555:
        return TPixelFormat::pf15bit;
    case QImage::Format_RGB16:
        return TPixelFormat::pf16bit;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return TPixelFormat::pf24bit;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return TPixelFormat::pf32bit;
    default:
        return TPixelFormat::pfDevice;
    }
}

int BitsPerPixel(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf1bit:
        return 1;
    case TPixelFormat::pf4bit:
        return 4;
    case TPixelFormat::pf8bit:
        return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
        return 16;
    case TPixelFormat::pf24bit:
        return 24;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice:
        return 32;
    }
    // Reached only for a value outside the enum, which is then treated like a 32-bit format.
    return 32;
}

int64_t ScanlineBytes(int width, int bitsPerPixel, int alignmentBits)
{
    const int64_t bits = int64_t(width) * bitsPerPixel;
    // The bit count is rounded up to a multiple of the alignment before conversion to bytes: width
    // 10 at 24 bits gives 240 bits, (240 + 31) / 32 = 8, and 8 * 32 / 8 = 32 bytes; width 3 at 1
    // bit gives 4 bytes.
    return (bits + alignmentBits - 1) / alignmentBits * alignmentBits / 8;
}

void MakeDIBHeader(const QImage& bitmap, TBitmapInfoHeader& header, TPixelFormat format)
{
    if (bitmap.isNull())
        throw GIFException("Bitmap image is not valid");
    // Resets every field, so biSize returns to 40 and nothing from the caller's earlier header
    // survives.
    header = TBitmapInfoHeader();
    header.biWidth = bitmap.width();
    header.biHeight = bitmap.height();
    // Only 1, 4, 8 and 24 bits are accepted. When this throws, the caller's header already holds
    // the new width and height and a bit count of 0.
    switch (format) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
    case TPixelFormat::pf24bit:
        header.biBitCount = uint16_t(BitsPerPixel(format));
        break;
    default:
        throw GIFException("Invalid pixel format");
    }
    // The 32-bit-aligned row size times the row count: a 10 x 5 picture at 24 bits gives 32 * 5 =
    // 160 bytes.
    header.biSizeImage = ScanlineBytes(header.biWidth, header.biBitCount, 32) * std::abs(int64_t(header.biHeight));
}

void DIBSizes(const QImage& bitmap, TPixelFormat format, int& infoHeaderSize, int64_t& imageSize)
{
    TBitmapInfoHeader header;
    MakeDIBHeader(bitmap, header, format);
    // Up to 8 bits, the colour table adds 4 bytes per possible index: 8 bits gives 40 + 4 * 256 =
    // 1064. 24 bits has no table and gives 40.
    infoHeaderSize = header.biBitCount <= 8 ? 40 + 4 * (1 << header.biBitCount) : 40;
    imageSize = header.biSizeImage;
}

// Rows are read from an RGB888 copy, so each pixel is 3 bytes whatever the source format was.
TDIBReader::TDIBReader(const QImage& bitmap) : pixels_(bitmap.convertToFormat(QImage::Format_RGB888))
{
    // A null source gives a null copy without throwing; only a failed conversion of a real picture
    // counts as out of memory.
    if (pixels_.isNull() && !bitmap.isNull())
        throw EOutOfMemory("Failed to allocate memory for GIF DIB");
}

const uint8_t* TDIBReader::ScanLine(int row) const
{
    if (row < 0 || row >= pixels_.height())
        throw EInvalidGraphicOperation("Scan line index out of range");
    return pixels_.constScanLine(row);
}

// Keeps a reference only, so the caller's picture must outlive the writer.
TDIBWriter::TDIBWriter(QImage& bitmap) : bitmap_(bitmap)
{}

uint8_t* TDIBWriter::ScanLine(int row)
{
    // The null and format checks run on the first call only; hasDIB_ skips them afterwards, so a
    // later change to the picture is not re-checked.
    if (!hasDIB_) {
        if (bitmap_.isNull())
            throw GIFException("Bitmap image is not valid");
        if (bitmap_.format() != QImage::Format_Indexed8)
            throw GIFException("Invalid pixel format");
        hasDIB_ = true;
    }
    if (row < 0 || row >= bitmap_.height())
        throw EInvalidGraphicOperation("Scan line index out of range");
    // The non-const QImage::scanLine detaches shared image data, so writes land only in this
    // picture.
    return bitmap_.scanLine(row);
}

} // namespace morvel::htmlview

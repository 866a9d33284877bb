/*
 * Gives the colour reduction row access to bitmaps. The reader converts the caller's bitmap in
 * place when it is made. The writer makes its picture on the first ScanLine and assigns it to the
 * caller's bitmap only in its destructor, so the result is seen only once the writer is gone.
 */
#include "imaging/dib.h"

#include <cstring>

namespace morvel::gifcodec {

TDIBReader::TDIBReader(QImage& bitmap, TPixelFormat format) : TDIB(bitmap, format)
{
    SetPixelFormat(bitmap_, format);
}

const uint8_t* TDIBReader::ScanLine(int row) const
{
    if (row < 0 || row >= bitmap_.height())
        throw EInvalidGraphicOperation(kScanLineRangeText);
    return bitmap_.constScanLine(row);
}

TDIBWriter::TDIBWriter(QImage& bitmap, const Palette& palette, int width, int height, TPixelFormat format)
    : TDIB(bitmap, format), palette_(palette), width_(width), height_(height < 0 ? -height : height)
{
    if (format != TPixelFormat::Bit8 && format != TPixelFormat::Bit24)
        RaiseGIFError("Unsupported PixelFormat");
    // A negative height only orders the rows top-down, which a QImage always
    // does; a negative width has no meaning.
    if (width <= 0 || height == 0)
        RaiseGIFError("Invalid image dimensions");
}

TDIBWriter::~TDIBWriter()
{
    // A writer never asked for a row leaves the bitmap as it was.
    if (!pixels_.isNull())
        bitmap_ = pixels_;
}

uint8_t* TDIBWriter::ScanLine(int row)
{
    if (pixels_.isNull()) {
        pixels_ = QImage(width_, height_, QImageFormatOf(pixelFormat_));
        if (pixels_.isNull())
            throw EOutOfMemory("Failed to allocate memory for GIF DIB");
        // Rows nobody writes stay black, as in fresh DIB memory.
        std::memset(pixels_.bits(), 0, size_t(pixels_.sizeInBytes()));
        if (pixelFormat_ == TPixelFormat::Bit8) {
            QList<QRgb> table(256, qRgb(0, 0, 0));
            for (qsizetype i = 0; i < palette_.size() && i < 256; ++i)
                table[i] = palette_[i] | 0xFF000000u;
            pixels_.setColorTable(table);
        }
    }
    if (row < 0 || row >= height_)
        throw EInvalidGraphicOperation(kScanLineRangeText);
    return pixels_.scanLine(row);
}

} // namespace morvel::gifcodec

#pragma once
// The bitmap pixel formats of the picture code, over QImage. A 24-bit pixel
// is three bytes blue, green, red (QImage::Format_BGR888); a 32-bit pixel is
// blue, green, red and a fourth byte (Format_RGB32 / Format_ARGB32 on a
// little-endian machine); 15-bit is x-5-5-5 (Format_RGB555), 16-bit 5-6-5
// (Format_RGB16); 8-bit carries a colour table (Format_Indexed8), 1-bit too
// (Format_Mono). Qt has no 4-bit images: 4-bit bitmaps are 8-bit ones with at
// most 16 colours. The device format is the screen's, 32-bit here.

#include <QImage>
#include <QList>
#include <QRgb>
#include <cstdint>

namespace morvel {

enum class TPixelFormat : uint8_t {
    Device = 0,
    Bit1 = 1,
    Bit4 = 2,
    Bit8 = 3,
    Bit15 = 4,
    Bit16 = 5,
    Bit24 = 6,
    Bit32 = 7,
};

// A palette: up to 256 opaque colours (qRgb), in entry order. An empty list
// means "no palette".
using Palette = QList<QRgb>;

// The QImage format that holds a pixel format.
QImage::Format QImageFormatOf(TPixelFormat format);

// The pixel format of an image; formats outside the list above (premultiplied
// alpha excepted, which counts as 32-bit) report Device.
TPixelFormat PixelFormatOf(const QImage& image);

// Converts the image in place to the format, keeping its size and colours
// (the class library's "PixelFormat :=" on a bitmap). A null image stays null.
void SetPixelFormat(QImage& image, TPixelFormat format);

} // namespace morvel

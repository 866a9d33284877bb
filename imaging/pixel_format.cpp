/*
 * Translates between the picture code's TPixelFormat and QImage formats in both directions, and
 * converts an image in place to a TPixelFormat. The two mappings are not inverses: Bit4 maps to
 * Indexed8, which reads back as Bit8, and Device and Bit32 both map to RGB32. SetPixelFormat
 * converts only when neither the exact QImage format nor the reported pixel format already
 * matches.
 */
#include "imaging/pixel_format.h"

#include <QtEndian>

namespace morvel {

// The byte layouts named for these formats hold only with little-endian word order, so other
// machines fail at compile time.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "pixel layouts assume a little-endian machine");

QImage::Format QImageFormatOf(TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::Bit1:
        return QImage::Format_Mono;
    case TPixelFormat::Bit4:
    case TPixelFormat::Bit8:
        return QImage::Format_Indexed8;
    case TPixelFormat::Bit15:
        return QImage::Format_RGB555;
    case TPixelFormat::Bit16:
        return QImage::Format_RGB16;
    case TPixelFormat::Bit24:
        return QImage::Format_BGR888;
    case TPixelFormat::Device:
    case TPixelFormat::Bit32:
        break;
    }
    // Device and Bit32 leave the switch and share this return, so the device format is always
    // 32-bit RGB.
    return QImage::Format_RGB32;
}

TPixelFormat PixelFormatOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return TPixelFormat::Bit1;
    case QImage::Format_Indexed8:
        return TPixelFormat::Bit8;
    case QImage::Format_RGB555:
        return TPixelFormat::Bit15;
    case QImage::Format_RGB16:
        return TPixelFormat::Bit16;
    case QImage::Format_BGR888:
        return TPixelFormat::Bit24;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return TPixelFormat::Bit32;
    default:
        return TPixelFormat::Device;
    }
}

void SetPixelFormat(QImage& image, TPixelFormat format)
{
    const QImage::Format target = QImageFormatOf(format);
    // The second test spares an image that already reports the format. An ARGB32 image asked for
    // Bit32 (target RGB32) is left as it is with its alpha. An Indexed8 image asked for Bit4 is
    // also left as it is, since its format is already the target.
    if (image.isNull() || image.format() == target || PixelFormatOf(image) == format)
        return;
    // Conversions to few colours threshold instead of dithering, so that the
    // same picture always gives the same pixels.
    image.convertTo(target, Qt::ThresholdDither | Qt::ThresholdAlphaDither | Qt::AvoidDither);
}

} // namespace morvel

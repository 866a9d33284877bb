/*
 * Turns image bytes into a QImage for the viewer, whether they come from a memory stream, a file
 * name or bytes already read. The format is taken from the leading bytes, never from the
 * extension. BMP, JPEG and PNG go through the limited Qt reader, and GIFs give their first frame
 * through LoadGIFStream. The extension only decides whether GIF89 or PNG transparency is looked
 * for. A mask is built from the unconverted picture before the screen conversion, and exceptions
 * are caught inside the loaders and end in a null picture.
 */
#include "htmlview/images/image_loader.h"

#include "htmlview/images/image_cache.h"
#include "htmlview/images/image_format.h"
#include "htmlview/images/mono_mask.h"
#include "htmlview/images/viewer_color_reduction.h"
#include "htmlview/images/viewer_errors.h"
#include "htmlview/images/viewer_gif.h"
#include "imaging/limited_image_reader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <optional>

namespace morvel::htmlview {

namespace {

// Streams this short cannot hold a picture.
constexpr int64_t MinimumStreamSize = 20;

// BMP, JPEG or PNG as Qt's reader decodes them (a photo turned upright as
// its orientation tag says), within what a page's pictures may hold. JPEG is widened
// to 32 bits (grey ones stay 8-bit grey); PNG keeps its alpha channel, so
// that a transparent PNG shows the page behind it.
QImage DecodeBitmap(const QByteArray& bytes, TImageFormat format)
{
    // The sniffed format names the decoder, and every format other than BMP and PNG is read as
    // JPEG; callers pass only ifBmp, ifJpeg or ifPng.
    const char* name = format == ifBmp ? "bmp" : format == ifPng ? "png" : "jpeg";
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage image = ReadLimitedImage(buffer, name, nullptr, MaxPagePicturePixels);
    // A BMP comes back in whatever format Qt decoded it to; only JPEG and PNG are normalised
    // below.
    if (image.isNull() || format == ifBmp)
        return image;
    // IsDeviceFormat accepts premultiplied ARGB on true-colour screens, so a PNG's alpha survives
    // ConvertForScreen there.
    if (image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.format() != QImage::Format_Grayscale8)
        return image.convertToFormat(QImage::Format_RGB32);
    return image;
}

bool IsBitmapFormat(TImageFormat format)
{
    return format == ifBmp || format == ifJpeg || format == ifPng;
}

QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TImageFormat SniffBytes(const QByteArray& bytes)
{
    return SniffImageFormat(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// The transparent colour of a GIF89 whose graphic control block follows the
// global colour table directly with its transparency flag set.
std::optional<TColor> GifTransparentColor(const QByteArray& bytes)
{
    // Every index passed to at has been checked against the size beforehand.
    const auto at = [&](qsizetype i) { return uint8_t(bytes[i]); };
    if (SniffBytes(bytes) != ifGif89 || bytes.size() < 13)
        return std::nullopt;
    // In the logical screen descriptor, bit 0x80 of byte 10 announces a global colour table whose
    // low three bits n give 2^(n+1) three-byte entries. For n = 7 the table holds 768 bytes and
    // the control block must start at offset 781.
    const int packed = at(10);
    const qsizetype tableSize = (packed & 0x80) != 0 ? 3 * (qsizetype(2) << (packed & 7)) : 0;
    const qsizetype control = 13 + tableSize;
    // The eight bytes are the introducer, label, block size, flags, two delay bytes, colour index
    // and terminator.
    if (tableSize == 0 || bytes.size() < control + 8)
        return std::nullopt;
    if (at(control) != 0x21 || at(control + 1) != 0xF9 || (at(control + 3) & 1) == 0)
        return std::nullopt;
    // Byte 6 of the block is the colour index, so index 5 reads its entry at 13 + 15 = 28.
    const qsizetype entry = 13 + 3 * qsizetype(at(control + 6));
    // An index past the table's end, such as index 200 in a four-entry table, gives no colour.
    if (entry + 3 > control)
        return std::nullopt;
    return RGBToColor(at(entry), at(entry + 1), at(entry + 2));
}

// Whether a PNG has a tRNS chunk before its image data.
bool PngHasTransparency(const QByteArray& bytes)
{
    // The walk starts after the eight-byte signature. Each chunk is a big-endian length, a type,
    // its data and a CRC, hence the step of 12 + length. An IHDR of length 13 moves pos from 8 to
    // 33.
    qsizetype pos = 8;
    while (pos + 8 <= bytes.size()) {
        const uint32_t length = uint32_t(uint8_t(bytes[pos])) << 24 | uint32_t(uint8_t(bytes[pos + 1])) << 16 |
                                uint32_t(uint8_t(bytes[pos + 2])) << 8 | uint8_t(bytes[pos + 3]);
        const QByteArray type = bytes.mid(pos + 4, 4);
        if (type == "tRNS")
            return true;
        if (type == "IDAT" || type == "IEND")
            return false;
        pos += 12 + qsizetype(length); // a length past the end ends the walk
    }
    return false;
}

} // namespace

QImage MakeMask(const QImage& bitmap, bool useGivenColor, TColor color)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return {};
    const QImage pixels = bitmap.convertToFormat(QImage::Format_RGB32);
    QImage mask = NewMask(bitmap.width(), bitmap.height());
    if (pixels.isNull() || mask.isNull())
        return {};
    const QRgb transparent = useGivenColor
                                 ? qRgb(RedOf(ColorToRGB(color)), GreenOf(ColorToRGB(color)), BlueOf(ColorToRGB(color)))
                                 : pixels.pixel(0, pixels.height() - 1);
    // A pixel matching the key in its low 24 bits becomes transparent, so the top byte plays no
    // part. Every other pixel keeps the opaque value NewMask filled in.
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                SetMaskTransparent(mask, x, y);
    }
    return mask;
}

QImage ConvertForScreen(const QImage& bitmap, const TScreenInfo& screen)
{
    if (bitmap.isNull())
        return bitmap;
    QImage result;
    if (screen.ColorBits <= 8)
        result = IsDeviceFormat(bitmap, screen) ? bitmap : QuantizeForScreen(bitmap, screen);
    else if (bitmap.depth() >= 15)
        result = bitmap;
    else
        result = bitmap.convertToFormat(QImage::Format_RGB32);
    // The input is not null here, so any null result counts as lack of memory. The loaders' catch
    // blocks turn the exception into a null picture.
    if (result.isNull()) {
        ImageCache().PurgeUnused();
        throw EOutOfMemory("Out of memory");
    }
    return result;
}

QImage LoadImageFromStream(const TMemoryStream* stream, int& transparent, QImage& mask, const TScreenInfo& screen)
{
    mask = QImage();
    if (stream == nullptr || stream->Memory() == nullptr || stream->Size() < MinimumStreamSize)
        return {};
    try {
        const TImageFormat format = SniffBytes(stream->Data());
        if (!IsBitmapFormat(format))
            return {};
        // A BMP keeps the caller's transparency, so trLLCorner can still ask for a corner mask.
        // JPEG and PNG reset it, and the caller sees trNone through the reference.
        if (format != ifBmp)
            transparent = trNone; // a PNG carries its own alpha channel
        const QImage image = DecodeBitmap(stream->Data(), format);
        if (image.isNull())
            return {};
        // The mask keys on the decoded colours, not the palette-reduced ones.
        if (transparent == trLLCorner)
            mask = MakeMask(image, false, 0);
        return ConvertForScreen(image, screen);
    } catch (...) {
        mask = QImage();
        return {};
    }
}

QImage LoadImageFromStream(const TMemoryStream* stream, int& transparent, QImage& mask)
{
    return LoadImageFromStream(stream, transparent, mask, ViewerScreen());
}

namespace {

QImage LoadImageFromBytes(const QByteArray& bytes, bool convert, const TScreenInfo& screen)
{
    try {
        QImage image;
        switch (SniffBytes(bytes)) {
        case ifBmp:
        case ifJpeg:
        case ifPng:
            image = DecodeBitmap(bytes, SniffBytes(bytes));
            break;
        case ifGif87:
        case ifGif89: {
            bool singleFrame = false;
            std::unique_ptr<TViewerGif> gif =
                LoadGIFStream(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), singleFrame);
            if (!gif)
                return {};
            image = gif->FirstFrameBitmap();
            if (singleFrame)
                convert = false;
            break;
        }
        default:
            return {};
        }
        if (image.isNull())
            return {};
        return convert ? ConvertForScreen(image, screen) : image;
    } catch (...) {
        return {};
    }
}

} // namespace

QImage LoadImageFromFile(const QString& fileName, bool convert, const TScreenInfo& screen)
{
    return LoadImageFromBytes(ReadFile(fileName), convert, screen);
}

QImage LoadImageFromFile(const QString& fileName, bool convert)
{
    return LoadImageFromFile(fileName, convert, ViewerScreen());
}

QImage LoadImageFile(const QString& fileName, int& transparent, QImage& mask, const TScreenInfo& screen)
{
    mask = QImage();
    if (!QFileInfo(fileName).isFile())
        return {};
    return LoadImageFileBytes(ReadFile(fileName), QFileInfo(fileName).suffix().toLower().toStdString(), transparent,
                              mask, screen);
}

QImage LoadImageFileBytes(const QByteArray& bytes, const std::string& extension, int& transparent, QImage& mask,
                          const TScreenInfo& screen)
{
    mask = QImage();
    try {
        std::optional<TColor> transparentColor;
        // A GIF's colour comes from its own bytes, while a PNG needs both the sniffed signature
        // and a tRNS chunk. Any other case leaves transparent at the caller's value.
        if (extension == "gif" || extension == "png") {
            if (extension == "gif") {
                transparentColor = GifTransparentColor(bytes);
                if (transparentColor)
                    transparent = trGif;
            } else if (SniffBytes(bytes) == ifPng && PngHasTransparency(bytes)) {
                transparent = trPng;
            }
        }
        if (transparent == trNone)
            return LoadImageFromBytes(bytes, true, screen);

        // The mask must come from the picture's own colours, before any
        // reduction for the screen.
        const QImage plain = LoadImageFromBytes(bytes, false, screen);
        if (plain.isNull())
            return {};
        // trPng, or a trGif whose colour was not found, reaches neither branch. The mask stays
        // null, and the plain picture is converted once.
        if (transparent == trLLCorner)
            mask = MakeMask(plain, false, 0);
        else if (transparentColor)
            mask = MakeMask(plain, true, *transparentColor);
        if (mask.isNull())
            return ConvertForScreen(plain, screen);
        // The bytes are decoded a second time, this time converted. A null result drops the mask,
        // so a mask is never returned without its picture.
        QImage converted = LoadImageFromBytes(bytes, true, screen);
        if (converted.isNull())
            mask = QImage();
        return converted;
    } catch (...) {
        mask = QImage();
        return {};
    }
}

QImage LoadImageFile(const QString& fileName, int& transparent, QImage& mask)
{
    return LoadImageFile(fileName, transparent, mask, ViewerScreen());
}

QImage LoadImageFileBytes(const QByteArray& bytes, const std::string& extension, int& transparent, QImage& mask)
{
    return LoadImageFileBytes(bytes, extension, transparent, mask, ViewerScreen());
}

std::optional<QByteArray> ReadNamedFile(const std::string& name)
{
    std::error_code error;
    // The error_code overload keeps is_regular_file from throwing.
    if (name.empty() || !std::filesystem::is_regular_file(name, error))
        return std::nullopt;
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return std::nullopt;
    QByteArray bytes;
    char piece[65536];
    // read fails on the last, short piece, but gcount still holds its length, so that piece is
    // appended before the loop stops. A file of 70 000 bytes arrives as 65 536 bytes and then 4
    // 464.
    while (in.read(piece, sizeof piece) || in.gcount() > 0)
        bytes.append(piece, qsizetype(in.gcount()));
    return bytes;
}

} // namespace morvel::htmlview

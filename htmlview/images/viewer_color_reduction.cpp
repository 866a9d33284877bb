/*
 * Reduces images to a palette for screens of eight bits or fewer. QuantizeBitmap pairs a palette
 * with a TColorLookup and feeds each source pixel through a dither engine into an Indexed8 result.
 * QuantizeForScreen and IsDeviceFormat decide whether a picture needs that pass, and failed
 * allocations raise EOutOfMemory.
 */
#include "htmlview/images/viewer_color_reduction.h"

#include "htmlview/images/viewer_dither.h"
#include "htmlview/images/viewer_errors.h"
#include "htmlview/images/viewer_octree.h"

#include <memory>

namespace morvel::htmlview {

namespace {

QImage::Format QtFormatOf(TPixelFormat format)
{
    switch (format) {
    // Qt has no four-bit format, so pf4bit widens to Indexed8.
    case TPixelFormat::pf1bit:
        return QImage::Format_Mono;
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
        return QImage::Format_Indexed8;
    case TPixelFormat::pf15bit:
        return QImage::Format_RGB555;
    case TPixelFormat::pf16bit:
        return QImage::Format_RGB16;
    case TPixelFormat::pf24bit:
        return QImage::Format_RGB888;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfDevice:
        return QImage::Format_RGB32;
    }
    return QImage::Format_RGB32;
}

void CheckAllocated(const QImage& image)
{
    if (image.isNull())
        throw EOutOfMemory("Failed to allocate memory for GIF DIB");
}

} // namespace

void SetPixelFormat8Safe(QImage& bitmap, TPixelFormat format)
{
    // pf8bit does not convert: the bitmap is replaced by a zero-filled Indexed8 image of the same
    // size, and its pixels are discarded. Only an empty size may give a null image.
    if (format == TPixelFormat::pf8bit) {
        QImage empty(bitmap.size(), QImage::Format_Indexed8);
        if (!bitmap.size().isEmpty())
            CheckAllocated(empty);
        empty.fill(0);
        bitmap = empty;
        return;
    }
    bitmap = bitmap.convertToFormat(QtFormatOf(format));
}

QImage QuantizeBitmap(const QImage& bitmap, int palette, int dither, const TScreenInfo& screen)
{
    // qpNone returns a 24-bit copy rather than an indexed one.
    if (palette == qpNone) {
        QImage copy = bitmap.convertToFormat(QImage::Format_RGB888);
        if (!bitmap.isNull())
            CheckAllocated(copy);
        return copy;
    }
    QImage result(bitmap.size(), QImage::Format_Indexed8);
    SetPixelFormat8Safe(result, TPixelFormat::pf8bit);
    // The colour table is cleared so that an unknown palette code returns a blank image with no
    // colours.
    result.setColorTable({});

    const TDIBReader reader(bitmap);
    TPalette colors;
    std::unique_ptr<TColorLookup> lookup;
    switch (palette) {
    case qpStock:
        colors = StockDefaultPalette();
        lookup = std::make_unique<TFastColorLookup>(colors);
        break;
    case qpCube:
        colors = MakeCubePalette();
        lookup = std::make_unique<TNetscapeColorLookup>();
        break;
    case qpViewer:
        colors = CopyPalette(screen.Palette);
        lookup = std::make_unique<TFastColorLookup>(colors);
        break;
    case qpOctree:
        colors = MakeOctreePalette(reader, 236, 8, true);
        lookup = std::make_unique<TFastColorLookup>(colors);
        break;
    default:
        return result;
    }
    result.setColorTable(QList<QRgb>(colors.begin(), colors.end()));
    // An empty palette leaves every pixel at index 0.
    if (lookup->Colors() == 0)
        return result;

    std::unique_ptr<TDitherEngine> engine;
    // An unknown dither code returns the palette with every pixel at index 0.
    if (dither == qdNearest)
        engine = std::make_unique<TDitherEngine>(bitmap.width(), *lookup);
    else if (dither == qdFloydSteinberg)
        engine = std::make_unique<TFloydSteinbergEngine>(bitmap.width(), *lookup);
    else
        return result;

    TDIBWriter writer(result);
    for (int y = 0; y < reader.Height(); ++y) {
        const uint8_t* source = reader.ScanLine(y);
        uint8_t* target = writer.ScanLine(y);
        for (int n = 0; n < reader.Width(); ++n) {
            // The engine supplies the column, so writes follow its order rather than n. The source
            // is read as three bytes per pixel at that column.
            const int x = engine->Column();
            uint8_t r, g, b;
            target[x] = engine->DitherPixel(source[3 * x], source[3 * x + 1], source[3 * x + 2], r, g, b);
        }
        engine->StartNextRow();
    }
    return result;
}

QImage QuantizeBitmap(const QImage& bitmap, int palette, int dither)
{
    return QuantizeBitmap(bitmap, palette, dither, ViewerScreen());
}

bool IsDeviceFormat(const QImage& bitmap, const TScreenInfo& screen)
{
    if (screen.ColorBits > 8)
        return bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32_Premultiplied;
    if (bitmap.format() != QImage::Format_Indexed8)
        return false;
    // Below eight bits the stock palette is the target; at eight bits the screen's own palette is
    // used. A picture is already in device format only when its colour table matches that palette
    // entry for entry.
    const TPalette& palette = screen.ColorBits < 8 ? StockDefaultPalette() : screen.Palette;
    const QList<QRgb> table = bitmap.colorTable();
    return table.size() == qsizetype(palette.size()) && std::equal(table.begin(), table.end(), palette.begin());
}

QImage QuantizeForScreen(const QImage& bitmap, const TScreenInfo& screen)
{
    if (bitmap.isNull() || bitmap.size().isEmpty())
        return {};
    // A picture already in device format is copied, skipping the dither pass.
    if (IsDeviceFormat(bitmap, screen))
        return bitmap.copy();
    return QuantizeBitmap(bitmap, screen.ColorBits < 8 ? qpStock : qpViewer, qdFloydSteinberg, screen);
}

QImage QuantizeForScreen(const QImage& bitmap)
{
    return QuantizeForScreen(bitmap, ViewerScreen());
}

} // namespace morvel::htmlview

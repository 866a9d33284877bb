#include "imaging/color_reduction.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/parallel_rows.h"

namespace morvel::gifcodec {

namespace {

struct PaletteAndLookup {
    Palette palette;
    std::unique_ptr<TColorLookup> lookup;
};

// The methods with a look-up of their own, which remembers nothing and needs
// nothing of the picture; an empty result for any other method.
PaletteAndLookup OwnLookupColors(ReductionMethod method)
{
    PaletteAndLookup result;
    switch (method) {
    case ReductionMethod::BlackWhite:
        result.palette = MakeBlackWhitePalette();
        result.lookup = std::make_unique<TMonochromeLookup>();
        break;
    case ReductionMethod::GrayScale:
        result.palette = MakeGrayPalette();
        result.lookup = std::make_unique<TGrayScaleLookup>();
        break;
    case ReductionMethod::ColorCube:
        result.palette = MakeCubePalette();
        result.lookup = std::make_unique<TNetscapeColorLookup>();
        break;
    default:
        break;
    }
    return result;
}

PaletteAndLookup MakePaletteAndLookup(const TDIBReader& reader, ReductionMethod method, const Palette& callerPalette,
                                      int paletteBits)
{
    PaletteAndLookup result;
    switch (method) {
    case ReductionMethod::StockPalette:
        result.palette = StockPalette();
        break;
    case ReductionMethod::Halftone:
        result.palette = MakeHalftonePalette();
        break;
    case ReductionMethod::FourGrays:
        result.palette = MakeFourGrayPalette();
        break;
    case ReductionMethod::BlackWhite:
    case ReductionMethod::GrayScale:
    case ReductionMethod::ColorCube:
        return OwnLookupColors(method);
    case ReductionMethod::Octree:
        // Bits outside 1..8 would ask for no colours or for more than a
        // frame can hold.
        paletteBits = std::clamp(paletteBits, 1, 8);
        result.palette = MakeOctreePalette(reader, 1 << paletteBits, 8, false);
        break;
    case ReductionMethod::OctreeWithSystemColors:
        result.palette = MakeOctreePalette(reader, 236, 8, true);
        break;
    case ReductionMethod::CallerPalette:
        result.palette = callerPalette;
        break;
    case ReductionMethod::None:
    default:
        return result;
    }
    result.lookup = std::make_unique<TFastColorLookup>(result.palette);
    return result;
}

std::unique_ptr<TDitherEngine> MakeDitherEngine(DitherMethod method, int width, TColorLookup& lookup)
{
    switch (method) {
    case DitherMethod::Nearest:
        return std::make_unique<TDitherEngine>(width, lookup);
    case DitherMethod::FloydSteinberg:
        return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case DitherMethod::Stucki:
        return std::make_unique<TStuckiDitherer>(width, lookup);
    case DitherMethod::Sierra:
        return std::make_unique<TSierraDitherer>(width, lookup);
    case DitherMethod::JaJuNi:
        return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case DitherMethod::SteveArche:
        return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case DitherMethod::Burkes:
        return std::make_unique<TBurkesDitherer>(width, lookup);
    }
    return nullptr;
}

// Nothing is spread and nothing remembered: every row stands alone, so the
// rows are shared out over the cores.
void MapRowsApart(const QImage& picture, PixelLayout layout, TDIBWriter& writer, TColorLookup& lookup)
{
    const int width = picture.width();
    const int height = picture.height();
    std::vector<uint8_t*> out(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        out[size_t(y)] = writer.ScanLine(y);
    ParallelRows(height, width, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            lookup.MapRow(picture.constScanLine(y), layout, out[size_t(y)], width, 1);
    });
}

// How the look-ups read a picture of the format as it is; nullptr for a
// format they cannot.
const PixelLayout* ReadableLayout(QImage::Format format)
{
    switch (format) {
    case QImage::Format_BGR888:
        return &kBgr24Layout;
    case QImage::Format_RGB888:
        return &kRgb24Layout;
    case QImage::Format_RGB32:
        return &kBgrx32Layout;
    default:
        return nullptr;
    }
}

// Rows top to bottom, each in the engine's order.
void DitherRows(const TDIBReader& reader, TDIBWriter& writer, TDitherEngine& engine, TColorLookup& lookup, bool nearest)
{
    const int width = reader.Width();
    for (int y = 0; y < reader.Height(); ++y) {
        const uint8_t* in = reader.ScanLine(y);
        uint8_t* out = writer.ScanLine(y);
        if (nearest) {
            // The look-up remembers what it saw, so it maps the row in the
            // engine's order; nothing else is left for the engine to do.
            lookup.MapRow(in, kBgr24Layout, out, width, engine.Direction());
        } else {
            for (int n = 0; n < width; ++n) {
                const int x = engine.Column();
                const uint8_t* pixel = in + 3 * x;
                Rgb chosen;
                out[x] = engine.DitherPixel({pixel[2], pixel[1], pixel[0]}, chosen);
            }
        }
        engine.StartNextRow();
    }
}

} // namespace

QImage ConvertToPaletteBitmap(QImage& bitmap, ReductionMethod reductionMethod, DitherMethod ditherMethod,
                              const Palette& palette, int paletteBits)
{
    QImage result;
    if (reductionMethod == ReductionMethod::None) {
        result = bitmap.copy();
        SetPixelFormat(result, TPixelFormat::Bit24);
        return result;
    }

    const TDIBReader reader(bitmap, TPixelFormat::Bit24);
    if (uint8_t(reductionMethod) > uint8_t(ReductionMethod::CallerPalette))
        return result;
    const PaletteAndLookup colors = MakePaletteAndLookup(reader, reductionMethod, palette, paletteBits);
    if (!colors.lookup || colors.lookup->Colors() == 0)
        return result;
    const std::unique_ptr<TDitherEngine> engine = MakeDitherEngine(ditherMethod, reader.Width(), *colors.lookup);
    if (!engine)
        return result;

    {
        TDIBWriter writer(result, colors.palette, reader.Width(), reader.Height(), TPixelFormat::Bit8);
        if (ditherMethod == DitherMethod::Nearest && colors.lookup->OrderFree())
            MapRowsApart(reader.Bitmap(), kBgr24Layout, writer, *colors.lookup);
        else
            DitherRows(reader, writer, *engine, *colors.lookup, ditherMethod == DitherMethod::Nearest);
    } // the writer stores the pixels into result
    return result;
}

QImage ConvertToPaletteBitmap(const QImage& bitmap, ReductionMethod reductionMethod, DitherMethod ditherMethod,
                              const Palette& palette, int paletteBits)
{
    const PixelLayout* layout = ReadableLayout(bitmap.format());
    PaletteAndLookup colors;
    if (layout && ditherMethod == DitherMethod::Nearest)
        colors = OwnLookupColors(reductionMethod);
    if (!colors.lookup) {
        QImage copy = bitmap;
        return ConvertToPaletteBitmap(copy, reductionMethod, ditherMethod, palette, paletteBits);
    }
    // The very indices of the 24-bit form, read without making it.
    QImage result;
    {
        TDIBWriter writer(result, colors.palette, bitmap.width(), bitmap.height(), TPixelFormat::Bit8);
        MapRowsApart(bitmap, *layout, writer, *colors.lookup);
    } // the writer stores the pixels into result
    return result;
}

} // namespace morvel::gifcodec

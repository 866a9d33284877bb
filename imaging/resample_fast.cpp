// FastResampleBitmap: the three fixed-point modes of the kernel-less filter
// rows (stretch, 2 x 2 interpolation, cached Mitchell), and the depth
// helpers they share.

#include <QPainter>
#include <cstdint>
#include <vector>

#include "imaging/fast_resample_internal.h"
#include "imaging/parallel_rows.h"
#include "imaging/pixel_layouts.h"
#include "imaging/resample.h"

namespace morvel {

// RGB555 and RGB16 both have a QImage depth of 16, so they are told apart by format first. Any
// other 16-bit format then falls to the final test and returns 0.
int GetBitmapDepth(const QImage& bitmap)
{
    if (bitmap.isNull())
        return 0;
    switch (bitmap.format()) {
    case QImage::Format_RGB555:
        return 15;
    case QImage::Format_RGB16:
        return 16;
    default:
        break;
    }
    const int depth = bitmap.depth();
    return depth == 16 ? 0 : depth; // other 16-bit layouts have other colour masks
}

// Returns early when the image already reports the format, so no conversion and no copy are made.
void ForcePixelFormat(QImage& bitmap, TPixelFormat format)
{
    if (PixelFormatOf(bitmap) == format)
        return;
    if (format == TPixelFormat::Bit15 && GetBitmapDepth(bitmap) == 15)
        return;
    SetPixelFormat(bitmap, format);
}

namespace {

void StretchDraw(const QImage& src, QImage& dst)
{
    // The painter cannot draw on palette bitmaps; they become screen bitmaps.
    if (dst.format() == QImage::Format_Indexed8 || dst.format() == QImage::Format_Mono ||
        dst.format() == QImage::Format_MonoLSB)
        SetPixelFormat(dst, TPixelFormat::Device);
    // CompositionMode_Source makes the scaled source replace dst's pixels, alpha included, instead
    // of blending over whatever dst held.
    QPainter painter(&dst);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, dst.width(), dst.height()), src);
}

template <class Layout>
void Interpolate2x2(const QImage& src, QImage& dst)
{
    const int srcWidth = src.width();
    const int srcHeight = src.height();
    const int dstWidth = dst.width();
    // 64-bit: at 32768 source pixels and more the 16.16 positions pass 2^31.
    const int64_t stepX = int64_t(srcWidth) * 65536 / dstWidth;
    const int64_t stepY = int64_t(srcHeight) * 65536 / dst.height();
    const uchar* srcBits = src.constBits();
    const qsizetype srcStride = src.bytesPerLine();
    uchar* dstBits = dst.bits();
    const qsizetype dstStride = dst.bytesPerLine();
    // Columns are the same on every row.
    struct Column {
        int left, right;
        uint32_t fx;
    };
    std::vector<Column> columns(static_cast<size_t>(dstWidth));
    // Example: a 100-pixel source drawn onto 200 pixels gives stepX 32768; x = 3 lands at 98304,
    // so left is pixel 1 and fx is 32768, half way to pixel 2. The right neighbour is clamped to
    // the last column, so the final columns never read past the row.
    for (int x = 0; x < dstWidth; ++x) {
        const int64_t sourceX = x * stepX;
        const int left = int(sourceX >> 16);
        columns[size_t(x)] = {left * Layout::kBytes, (left + 1 < srcWidth ? left + 1 : left) * Layout::kBytes,
                              uint32_t(sourceX & 0xFFFF)};
    }
    // About 12 operations per destination pixel feed ParallelRows' estimate; each row writes only
    // its own output and only reads columns.
    ParallelRows(dst.height(), int64_t(dstWidth) * 12, [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y) {
            const int64_t sourceY = y * stepY;
            const int top = int(sourceY >> 16);
            // The bottom row is clamped like the right column, so the last destination rows reuse
            // the source's last row.
            const int bottom = top + 1 < srcHeight ? top + 1 : top;
            const uint32_t fy = uint32_t(sourceY & 0xFFFF);
            const uchar* topRow = srcBits + top * srcStride;
            const uchar* bottomRow = srcBits + bottom * srcStride;
            uchar* out = dstBits + y * dstStride;
            for (int x = 0; x < dstWidth; ++x) {
                const Column& column = columns[size_t(x)];
                const uint32_t fx = column.fx;
                // The four weights add up to 0xFFFF, not 0x10000.
                const uint32_t topRight = ((0xFFFF - fy) * fx) >> 16;
                const uint32_t topLeft = (0xFFFF - fy) - topRight;
                const uint32_t bottomRight = (fy * fx) >> 16;
                const uint32_t bottomLeft = fy - bottomRight;
                int32_t tl[3], tr[3], bl[3], br[3], result[3];
                Layout::Load(topRow + column.left, tl);
                Layout::Load(topRow + column.right, tr);
                Layout::Load(bottomRow + column.left, bl);
                Layout::Load(bottomRow + column.right, br);
                // Each sum is at most 0xFFFF x 255, which fits in 32 bits, and the shift brings it
                // back to the field's range.
                for (int f = 0; f < 3; ++f)
                    result[f] = int32_t((topLeft * uint32_t(tl[f]) + topRight * uint32_t(tr[f]) +
                                         bottomLeft * uint32_t(bl[f]) + bottomRight * uint32_t(br[f])) >>
                                        16);
                Layout::Store(out + x * Layout::kBytes, result);
            }
        }
    });
}

} // namespace

namespace fast_resample {

// Only src is converted for 15 and 16 bits, because dst already has the layout. Depths 1, 8, 24
// and 0 all fall to the default, where both images become 24-bit. The caller therefore always gets
// 15, 16, 24 or 32.
int MatchDepths(QImage& src, QImage& dst)
{
    int depth = GetBitmapDepth(dst);
    switch (depth) {
    case 15:
        ForcePixelFormat(src, TPixelFormat::Bit15);
        break;
    case 16:
        ForcePixelFormat(src, TPixelFormat::Bit16);
        break;
    case 32:
        ForcePixelFormat(src, TPixelFormat::Bit32);
        // 32-bit layouts in another byte order than blue, green, red, x.
        ForcePixelFormat(dst, TPixelFormat::Bit32);
        break;
    default:
        ForcePixelFormat(src, TPixelFormat::Bit24);
        ForcePixelFormat(dst, TPixelFormat::Bit24);
        depth = 24;
        break;
    }
    return depth;
}

} // namespace fast_resample

void FastResampleBitmap(QImage& src, QImage& dst, uint8_t mode)
{
    // Nothing to read or nothing to write (a zero size would also be a
    // division by zero below).
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0 || mode > 2)
        return;
    // Both sizes are checked before any conversion or painting allocates memory.
    CheckPictureSize(src.width(), src.height());
    CheckPictureSize(dst.width(), dst.height());
    // Mode 0 skips MatchDepths: src keeps its format, and only a palette destination is converted,
    // inside StretchDraw.
    if (mode == 0) {
        StretchDraw(src, dst);
        return;
    }
    const int depth = fast_resample::MatchDepths(src, dst);
    // Stops when dst has no pixel memory after the conversions, before anything writes through
    // bits().
    if (dst.bits() == nullptr)
        return;
    // Only modes 1 and 2 reach here, since larger modes returned at the top. Mode 1 picks the
    // pixel layout from the matched depth.
    if (mode == 1)
        pixel_layouts::WithLayout(depth, [&]<class Layout>() { Interpolate2x2<Layout>(src, dst); });
    else
        fast_resample::Mitchell(src, dst, depth);
}

} // namespace morvel

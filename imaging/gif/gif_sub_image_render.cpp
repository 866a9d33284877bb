// A frame as a bitmap: rendering its pixels, its transparency mask, drawing,
// and importing a bitmap's content.

#include "imaging/gif/gif_sub_image.h"

#include "imaging/color_reduction.h"
#include "imaging/graphic_errors.h"
#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"

#include "crypto/scope_exit.h"

#include <QMutexLocker>
#include <QPainter>
#include <algorithm>

namespace morvel::gifcodec {

namespace {

// Progress is reported only on rows where y % 32 == 0, as y * 100 / height; a 100-row frame
// reports 0, 32, 64 and 96 before the closing report.
constexpr int kProgressRows = 32;

using gifio::MulDiv;

// Indexed bitmaps carry 256 entries so that an index past the frame's table
// draws black rather than reading past the table.
QList<QRgb> PaddedColorTable(QList<QRgb> palette)
{
    // resize both pads and truncates to exactly 256 entries; a 4-entry palette gains 252 black
    // ones.
    palette.resize(256, qRgb(0, 0, 0));
    return palette;
}

} // namespace

bool TGIFSubImage::HasBitmap() const
{
    QMutexLocker lock(&cacheLock_);
    return !bitmap_.isNull();
}

void TGIFSubImage::FreeBitmap()
{
    QMutexLocker lock(&cacheLock_);
    // All three cached images are dropped together, and needMask_ is set again so the next render
    // rebuilds the mask.
    bitmap_ = QImage();
    mask_ = QImage();
    masked_ = QImage();
    needMask_ = true;
}

QList<QRgb> TGIFSubImage::Palette()
{
    {
        QMutexLocker lock(&cacheLock_);
        // The palette of a cached bitmap comes first, so Palette() keeps matching the bitmap until
        // it is freed; then a palette set with SetPalette, then the colour cube while the picture
        // dithers, then the local table, then the picture's palette.
        if (!bitmap_.isNull())
            return bitmapPalette_;
        if (!palette_.isEmpty())
            return palette_;
    }
    if (image_ && image_->IsDithering())
        return MakeCubePalette();
    if (colorMap_.Count() > 0)
        return colorMap_.ToPalette();
    return image_ ? image_->Palette() : QList<QRgb>();
}

void TGIFSubImage::SetPalette(const QList<QRgb>& palette)
{
    {
        QMutexLocker lock(&cacheLock_);
        // Setting an equal palette returns here, so the bitmap survives and the picture is not
        // notified.
        if (palette == palette_)
            return;
        palette_ = palette;
    }
    // FreeBitmap takes cacheLock_ itself, so it is called after the scoped lock is released; a
    // plain QMutex cannot be locked twice by one thread.
    FreeBitmap();
    if (image_) {
        image_->SetPaletteModified();
        image_->ChangedFromFrame();
    }
}

void TGIFSubImage::DropPalette()
{
    {
        QMutexLocker lock(&cacheLock_);
        palette_.clear();
    }
    FreeBitmap();
}

QImage TGIFSubImage::Bitmap()
{
    {
        QMutexLocker lock(&cacheLock_);
        // An empty frame answers the null bitmap_ without rendering. The lock is released before
        // RenderBitmap, which locks it itself, so two threads can both render and the later store
        // wins.
        if (!bitmap_.isNull() || Empty())
            return bitmap_;
    }
    try {
        RenderBitmap();
    } catch (const EGraphicAbort&) {
        FreeBitmap();
        return QImage();
    }
    QMutexLocker lock(&cacheLock_);
    return bitmap_;
}

QImage TGIFSubImage::Mask()
{
    // mask_ is produced only by rendering, so Bitmap() is called for that effect before the mask
    // is read.
    Bitmap();
    QMutexLocker lock(&cacheLock_);
    return mask_;
}

void TGIFSubImage::RenderBitmap()
{
    auto progress = [this](TProgressStage stage, int percent) {
        if (image_)
            image_->ReportProgress(stage, percent, "Rendering...");
    };
    progress(TProgressStage::Starting, 0);
    bool ok = false;
    // The guard reports Ending on every exit: 100 when the render completed, 0 when an exception
    // left early.
    const TScopeExit end([&] { progress(TProgressStage::Ending, ok ? 100 : 0); });

    const QList<QRgb> palette = Palette();
    const bool dither = image_ && image_->IsDithering();
    QImage bitmap(width_, height_, QImage::Format_Indexed8);
    if (bitmap.isNull())
        throw EOutOfMemory("Failed to allocate memory for GIF DIB");
    bitmap.setColorTable(PaddedColorTable(palette));

    bool needMask;
    {
        QMutexLocker lock(&cacheLock_);
        needMask = needMask_;
    }
    // The mask is built only for a transparent frame that has a graphic control extension and
    // still needs it; without an extension transparentIndex is -1, which no byte equals.
    const bool transparent = transparent_ && graphicControl_ && needMask;
    const int transparentIndex = graphicControl_ ? graphicControl_->TransparentColorIndex() : -1;
    QImage mask;
    bool masked = false;
    if (transparent) {
        mask = QImage(width_, height_, QImage::Format_Mono);
        mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Index 0 is black; clearing every bit leaves only transparent pixels set below.
        mask.fill(0);
    }

    if (!dither) {
        for (int y = 0; y < height_; ++y) {
            // Pixels are row-major with stride width_; the size_t cast keeps y * width_ from
            // overflowing int.
            const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
            std::copy_n(row, width_, bitmap.scanLine(y));
            if (transparent) {
                uint8_t* bits = mask.scanLine(y);
                for (int x = 0; x < width_; ++x)
                    if (row[x] == transparentIndex) {
                        // Format_Mono holds the leftmost pixel in the top bit: x = 10 sets 0x20 in
                        // byte 1.
                        bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                        masked = true;
                    }
            }
            if (y % kProgressRows == 0)
                progress(TProgressStage::Running, y * 100 / height_);
        }
    } else {
        // Dithering works on RGB: all 256 indices get a colour, indices past the map take entry 0,
        // and an empty map gives black.
        TGIFColorMap& map = ActiveColorMap();
        std::array<Rgb, 256> colors{};
        for (int i = 0; i < 256; ++i) {
            const QRgb c = map.Count() == 0 ? qRgb(0, 0, 0) : map.Entry(i < map.Count() ? i : 0);
            colors[i] = Rgb{uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
        }
        uint8_t transparentCube = 0;
        if (transparent) {
            const Rgb t = colors[transparentIndex];
            // Example: a transparent colour of (255, 0, 0) gives 36*255/51 + 0 + 0 + 1 = 181; the
            // row is prefilled with this value so masked pixels, which receive no dithered value,
            // hold it.
            transparentCube = static_cast<uint8_t>(MulDiv(36, t.red, 51) + MulDiv(6, t.green, 51) + t.blue / 51 + 1);
        }
        TNetscapeColorLookup lookup;
        TFloydSteinbergDitherer ditherer(width_, lookup);
        for (int y = 0; y < height_; ++y) {
            const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * width_;
            uint8_t* out = bitmap.scanLine(y);
            if (transparent)
                std::fill_n(out, width_, transparentCube);
            for (int i = 0; i < width_; ++i) {
                // The column comes from the ditherer, not from i, so the ditherer decides the
                // order in which columns are visited; i only counts width_ steps.
                const int x = ditherer.Column();
                if (transparent && row[x] == transparentIndex) {
                    mask.scanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    masked = true;
                    // A transparent pixel moves the ditherer on without a DitherPixel call, so its
                    // output keeps the prefilled value.
                    ditherer.AdvanceColumn();
                    continue;
                }
                Rgb chosen;
                out[x] = ditherer.DitherPixel(colors[row[x]], chosen);
            }
            ditherer.StartNextRow();
            if (y % kProgressRows == 0)
                progress(TProgressStage::Running, y * 100 / height_);
        }
    }

    {
        QMutexLocker lock(&cacheLock_);
        // The bitmap, the palette it was built with, and the mask are stored under one lock;
        // needMask_ is cleared so renders skip the mask until FreeBitmap, a mask with no set bit
        // is stored as null, and masked_ is dropped because it was built from the old bitmap.
        bitmap_ = bitmap;
        bitmapPalette_ = palette;
        if (transparent) {
            needMask_ = false;
            mask_ = masked ? mask : QImage();
        }
        masked_ = QImage();
    }
    ok = true;
    // The picture is notified only after a completed render and outside the lock.
    if (image_)
        image_->FireChangedIfPaletteModified();
}

QImage TGIFSubImage::MaskedImage()
{
    const QImage bitmap = Bitmap();
    QMutexLocker lock(&cacheLock_);
    if (mask_.isNull())
        return bitmap;
    if (masked_.isNull()) {
        // The composite is premultiplied ARGB, so writing 0 makes a masked pixel fully
        // transparent; it is cached in masked_ until the next render or FreeBitmap.
        QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < masked.height(); ++y) {
            const uint8_t* bits = mask_.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if (bits[x >> 3] & (0x80 >> (x & 7)))
                    out[x] = 0;
        }
        masked_ = masked;
    }
    return masked_;
}

void TGIFSubImage::Draw(QPainter& canvas, const QRect& rect, bool tile, bool transparent)
{
    if (Empty())
        return;
    // The composite is used only when the caller asks for transparency and the frame has a
    // non-null mask; Mask() renders the bitmap first if needed.
    const QImage image = (transparent && transparent_ && !Mask().isNull()) ? MaskedImage() : Bitmap();
    if (image.isNull())
        return;
    if (tile) {
        // Cells step by the frame size from rect's top-left, and QRect bottom() and right() are
        // inclusive; each cell is clipped to rect and shows the image's top-left part, so edge
        // cells show partial frames.
        for (int y = rect.top(); y <= rect.bottom(); y += height_)
            for (int x = rect.left(); x <= rect.right(); x += width_) {
                const QRect cell = QRect(x, y, width_, height_).intersected(rect);
                canvas.drawImage(cell.topLeft(), image, QRect(0, 0, cell.width(), cell.height()));
            }
        return;
    }
    // A screen of 0 x 0 leaves the frame at its own place and size.
    const int screenWidth = (image_ && image_->Width() > 0) ? image_->Width() : left_ + width_;
    const int screenHeight = (image_ && image_->Height() > 0) ? image_->Height() : top_ + height_;
    // Frame edges are scaled by rect size over screen size: on a 200-wide screen, a frame at left
    // 50 and 100 wide drawn into a 400-wide rect at x 0 spans 100 to 300.
    const int left = rect.left() + MulDiv(left_, rect.width(), screenWidth);
    const int top = rect.top() + MulDiv(top_, rect.height(), screenHeight);
    const int right = rect.left() + MulDiv(left_ + width_, rect.width(), screenWidth);
    const int bottom = rect.top() + MulDiv(top_ + height_, rect.height(), screenHeight);
    canvas.drawImage(QRect(left, top, right - left, bottom - top), image);
}

void TGIFSubImage::AssignImage(const QImage& source)
{
    if (source.isNull())
        return;
    const TGIFPictureSettings settings = image_ ? image_->Settings() : TGIFPictureSettings();
    QImage bitmap;
    // MonoLSB is turned into Mono so a single bit order is decoded below; formats other than these
    // are reduced to a palette bitmap using the picture's reduction, dither and palette-bit
    // settings.
    switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
        bitmap = source;
        break;
    case QImage::Format_MonoLSB:
        bitmap = source.convertToFormat(QImage::Format_Mono);
        break;
    default:
        bitmap = ConvertToPaletteBitmap(source, static_cast<ReductionMethod>(settings.ReductionMethod),
                                        static_cast<DitherMethod>(settings.DitherMethod), {}, settings.PaletteBits);
        break;
    }
    // A failed or resized conversion is rejected before any frame state changes.
    if (bitmap.isNull() || bitmap.size() != source.size())
        throw EInvalidGraphicOperation(kScanLineRangeText);

    extensions_.Clear();
    colorMap_.Clear();
    flags_ = 0;
    // Extensions, local table and flags are cleared first, so an imported frame has no graphic
    // control extension and is not interlaced; SetBoundsRect sizes pixels_ to width * height.
    SetBoundsRect(QRect(0, 0, bitmap.width(), bitmap.height()));
    const int width = bitmap.width();
    const int height = bitmap.height();
    auto progress = [&](int y) {
        if (image_ && y % kProgressRows == 0)
            image_->ReportProgress(TProgressStage::Running, y * 100 / height, "Converting...");
    };

    if (bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = bitmap.colorTable();
        // A Mono bitmap without two table entries gets black and white.
        if (bitmap.format() == QImage::Format_Mono && table.size() < 2)
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        colorMap_.FromPalette(table);
        for (int y = 0; y < height; ++y) {
            const uchar* in = bitmap.constScanLine(y);
            uint8_t* out = pixels_.data() + static_cast<size_t>(y) * width;
            if (bitmap.format() == QImage::Format_Indexed8)
                std::copy_n(in, width, out);
            else
                for (int x = 0; x < width; ++x)
                    out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
            progress(y);
        }
    } else {
        // Colours in order of first appearance; a few recent ones are kept
        // at hand because neighbouring pixels mostly repeat.
        const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
        std::array<QRgb, 8> cacheColor{};
        std::array<int, 8> cacheIndex{};
        // -1 marks an unused slot, so a zero colour in the initial array cannot match.
        cacheIndex.fill(-1);
        int cacheNext = 0;
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uint8_t* out = pixels_.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const QRgb color = in[x] | 0xFF000000u;
                int index = -1;
                for (int i = 0; i < 8; ++i)
                    if (cacheIndex[i] >= 0 && cacheColor[i] == color) {
                        index = cacheIndex[i];
                        break;
                    }
                if (index < 0) {
                    index = colorMap_.FindOrAppendColor(color);
                    cacheColor[cacheNext] = color;
                    cacheIndex[cacheNext] = index;
                    // Slots are replaced in turn: the ninth new colour overwrites slot 0.
                    cacheNext = (cacheNext + 1) % 8;
                }
                out[x] = static_cast<uint8_t>(index);
            }
            progress(y);
        }
    }

    // Transparency is applied to the imported indices; the final FreeBitmap discards any bitmap
    // rendered before the import.
    if (source.hasAlphaChannel())
        ApplyMask(source);
    FreeBitmap();
}

void TGIFSubImage::ApplyMask(const QImage& alphaSource)
{
    colorMap_.SortByUse();
    // Transparency needs a spare entry: an empty table or one of 256 or more colours leaves the
    // frame opaque.
    if (colorMap_.Count() < 1 || colorMap_.Count() > 255)
        return;
    const int index = colorMap_.AppendColor(qRgb(0, 0, 0));
    const QImage argb = alphaSource.convertToFormat(QImage::Format_ARGB32);
    bool masked = false;
    for (int y = 0; y < height_; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uint8_t* out = pixels_.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            if (qAlpha(in[x]) < 128) {
                out[x] = static_cast<uint8_t>(index);
                masked = true;
            }
    }
    if (!masked) {
        // Without any transparent pixel the appended entry is removed again.
        colorMap_.RemoveColor(index);
        return;
    }
    auto control = std::make_unique<TGIFGraphicControlExtension>(this);
    // The pointer is taken before ownership moves into extensions_, and the extension is
    // configured afterwards.
    TGIFGraphicControlExtension* gce = control.get();
    extensions_.Add(std::move(control));
    gce->SetTransparentColorIndex(index);
    gce->SetTransparent(true);
}

} // namespace morvel::gifcodec

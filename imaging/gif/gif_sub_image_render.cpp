// A frame as a bitmap: rendering its pixels, its transparency mask, drawing,
// and importing a bitmap's content.

#include "imaging/gif/gif_sub_image.h"

#include "imaging/color_reduction.h"
#include "imaging/graphic_errors.h"
#include "imaging/gif/gif_io.h"
#include "imaging/gif/gif_picture.h"

#include <QMutexLocker>
#include <QPainter>
#include <algorithm>

namespace morvel::gifcodec {

namespace {

constexpr int kProgressRows = 32;

using gifio::MulDiv;

// Indexed bitmaps carry 256 entries so that an index past the frame's table
// draws black rather than reading past the table.
QList<QRgb> PaddedColorTable(QList<QRgb> palette)
{
    palette.resize(256, qRgb(0, 0, 0));
    return palette;
}

}  // namespace

bool TGIFSubImage::HasBitmap() const
{
    QMutexLocker lock(&m_cacheLock);
    return !m_bitmap.isNull();
}

void TGIFSubImage::FreeBitmap()
{
    QMutexLocker lock(&m_cacheLock);
    m_bitmap = QImage();
    m_mask = QImage();
    m_masked = QImage();
    m_needMask = true;
}

QList<QRgb> TGIFSubImage::Palette()
{
    {
        QMutexLocker lock(&m_cacheLock);
        if (!m_bitmap.isNull())
            return m_bitmapPalette;
        if (!m_palette.isEmpty())
            return m_palette;
    }
    if (m_image && m_image->IsDithering())
        return MakeCubePalette();
    if (m_colorMap.Count() > 0)
        return m_colorMap.ToPalette();
    return m_image ? m_image->Palette() : QList<QRgb>();
}

void TGIFSubImage::SetPalette(const QList<QRgb>& palette)
{
    {
        QMutexLocker lock(&m_cacheLock);
        if (palette == m_palette)
            return;
        m_palette = palette;
    }
    FreeBitmap();
    if (m_image) {
        m_image->SetPaletteModified();
        m_image->ChangedFromFrame();
    }
}

void TGIFSubImage::DropPalette()
{
    {
        QMutexLocker lock(&m_cacheLock);
        m_palette.clear();
    }
    FreeBitmap();
}

QImage TGIFSubImage::Bitmap()
{
    {
        QMutexLocker lock(&m_cacheLock);
        if (!m_bitmap.isNull() || Empty())
            return m_bitmap;
    }
    try {
        RenderBitmap();
    } catch (const EGraphicAbort&) {
        FreeBitmap();
        return QImage();
    }
    QMutexLocker lock(&m_cacheLock);
    return m_bitmap;
}

QImage TGIFSubImage::Mask()
{
    Bitmap();
    QMutexLocker lock(&m_cacheLock);
    return m_mask;
}

void TGIFSubImage::RenderBitmap()
{
    auto progress = [this](TProgressStage stage, int percent) {
        if (m_image)
            m_image->ReportProgress(stage, percent, "Rendering...");
    };
    progress(TProgressStage::Starting, 0);
    bool ok = false;
    struct EndProgress {
        std::function<void()> done;
        ~EndProgress() { done(); }
    } end{[&] { progress(TProgressStage::Ending, ok ? 100 : 0); }};

    const QList<QRgb> palette = Palette();
    const bool dither = m_image && m_image->IsDithering();
    QImage bitmap(m_width, m_height, QImage::Format_Indexed8);
    if (bitmap.isNull())
        throw EOutOfMemory("Failed to allocate memory for GIF DIB");
    bitmap.setColorTable(PaddedColorTable(palette));

    bool needMask;
    {
        QMutexLocker lock(&m_cacheLock);
        needMask = m_needMask;
    }
    const bool transparent = m_transparent && m_graphicControl && needMask;
    const int transparentIndex = m_graphicControl ? m_graphicControl->TransparentColorIndex() : -1;
    QImage mask;
    bool masked = false;
    if (transparent) {
        mask = QImage(m_width, m_height, QImage::Format_Mono);
        mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        mask.fill(0);
    }

    if (!dither) {
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* row = m_pixels.data() + static_cast<size_t>(y) * m_width;
            std::copy_n(row, m_width, bitmap.scanLine(y));
            if (transparent) {
                uint8_t* bits = mask.scanLine(y);
                for (int x = 0; x < m_width; ++x)
                    if (row[x] == transparentIndex) {
                        bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                        masked = true;
                    }
            }
            if (y % kProgressRows == 0)
                progress(TProgressStage::Running, y * 100 / m_height);
        }
    } else {
        TGIFColorMap& map = ActiveColorMap();
        std::array<Rgb, 256> colors{};
        for (int i = 0; i < 256; ++i) {
            const QRgb c = map.Count() == 0 ? qRgb(0, 0, 0) : map.Entry(i < map.Count() ? i : 0);
            colors[i] = Rgb{uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))};
        }
        uint8_t transparentCube = 0;
        if (transparent) {
            const Rgb t = colors[transparentIndex];
            transparentCube = static_cast<uint8_t>(MulDiv(36, t.red, 51) + MulDiv(6, t.green, 51) + t.blue / 51 + 1);
        }
        TNetscapeColorLookup lookup;
        TFloydSteinbergDitherer ditherer(m_width, lookup);
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* row = m_pixels.data() + static_cast<size_t>(y) * m_width;
            uint8_t* out = bitmap.scanLine(y);
            if (transparent)
                std::fill_n(out, m_width, transparentCube);
            for (int i = 0; i < m_width; ++i) {
                const int x = ditherer.Column();
                if (transparent && row[x] == transparentIndex) {
                    mask.scanLine(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    masked = true;
                    ditherer.AdvanceColumn();
                    continue;
                }
                Rgb chosen;
                out[x] = ditherer.DitherPixel(colors[row[x]], chosen);
            }
            ditherer.StartNextRow();
            if (y % kProgressRows == 0)
                progress(TProgressStage::Running, y * 100 / m_height);
        }
    }

    {
        QMutexLocker lock(&m_cacheLock);
        m_bitmap = bitmap;
        m_bitmapPalette = palette;
        if (transparent) {
            m_needMask = false;
            m_mask = masked ? mask : QImage();
        }
        m_masked = QImage();
    }
    ok = true;
    if (m_image)
        m_image->FireChangedIfPaletteModified();
}

QImage TGIFSubImage::MaskedImage()
{
    const QImage bitmap = Bitmap();
    QMutexLocker lock(&m_cacheLock);
    if (m_mask.isNull())
        return bitmap;
    if (m_masked.isNull()) {
        QImage masked = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < masked.height(); ++y) {
            const uint8_t* bits = m_mask.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(masked.scanLine(y));
            for (int x = 0; x < masked.width(); ++x)
                if (bits[x >> 3] & (0x80 >> (x & 7)))
                    out[x] = 0;
        }
        m_masked = masked;
    }
    return m_masked;
}

void TGIFSubImage::Draw(QPainter& canvas, const QRect& rect, bool tile, bool transparent)
{
    if (Empty())
        return;
    const QImage image = (transparent && m_transparent && !Mask().isNull()) ? MaskedImage() : Bitmap();
    if (image.isNull())
        return;
    if (tile) {
        for (int y = rect.top(); y <= rect.bottom(); y += m_height)
            for (int x = rect.left(); x <= rect.right(); x += m_width) {
                const QRect cell = QRect(x, y, m_width, m_height).intersected(rect);
                canvas.drawImage(cell.topLeft(), image, QRect(0, 0, cell.width(), cell.height()));
            }
        return;
    }
    // A screen of 0 x 0 leaves the frame at its own place and size.
    const int screenWidth = (m_image && m_image->Width() > 0) ? m_image->Width() : m_left + m_width;
    const int screenHeight = (m_image && m_image->Height() > 0) ? m_image->Height() : m_top + m_height;
    const int left = rect.left() + MulDiv(m_left, rect.width(), screenWidth);
    const int top = rect.top() + MulDiv(m_top, rect.height(), screenHeight);
    const int right = rect.left() + MulDiv(m_left + m_width, rect.width(), screenWidth);
    const int bottom = rect.top() + MulDiv(m_top + m_height, rect.height(), screenHeight);
    canvas.drawImage(QRect(left, top, right - left, bottom - top), image);
}

void TGIFSubImage::AssignImage(const QImage& source)
{
    if (source.isNull())
        return;
    const TGIFPictureSettings settings = m_image ? m_image->Settings() : TGIFPictureSettings();
    QImage bitmap;
    switch (source.format()) {
    case QImage::Format_Mono:
    case QImage::Format_Indexed8:
        bitmap = source;
        break;
    case QImage::Format_MonoLSB:
        bitmap = source.convertToFormat(QImage::Format_Mono);
        break;
    default: {
        QImage copy = source;
        bitmap = ConvertToPaletteBitmap(copy, static_cast<ReductionMethod>(settings.ReductionMethod),
                                        static_cast<DitherMethod>(settings.DitherMethod), {}, settings.PaletteBits);
        break;
    }
    }
    if (bitmap.isNull() || bitmap.size() != source.size())
        throw EInvalidGraphicOperation(kScanLineRangeText);

    m_extensions.Clear();
    m_colorMap.Clear();
    m_flags = 0;
    SetBoundsRect(QRect(0, 0, bitmap.width(), bitmap.height()));
    const int width = bitmap.width();
    const int height = bitmap.height();
    auto progress = [&](int y) {
        if (m_image && y % kProgressRows == 0)
            m_image->ReportProgress(TProgressStage::Running, y * 100 / height, "Converting...");
    };

    if (bitmap.format() == QImage::Format_Mono || bitmap.format() == QImage::Format_Indexed8) {
        QList<QRgb> table = bitmap.colorTable();
        if (bitmap.format() == QImage::Format_Mono && table.size() < 2)
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        m_colorMap.FromPalette(table);
        for (int y = 0; y < height; ++y) {
            const uchar* in = bitmap.constScanLine(y);
            uint8_t* out = m_pixels.data() + static_cast<size_t>(y) * width;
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
        cacheIndex.fill(-1);
        int cacheNext = 0;
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            uint8_t* out = m_pixels.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const QRgb color = in[x] | 0xFF000000u;
                int index = -1;
                for (int i = 0; i < 8; ++i)
                    if (cacheIndex[i] >= 0 && cacheColor[i] == color) {
                        index = cacheIndex[i];
                        break;
                    }
                if (index < 0) {
                    index = m_colorMap.FindOrAppendColor(color);
                    cacheColor[cacheNext] = color;
                    cacheIndex[cacheNext] = index;
                    cacheNext = (cacheNext + 1) % 8;
                }
                out[x] = static_cast<uint8_t>(index);
            }
            progress(y);
        }
    }

    if (source.hasAlphaChannel())
        ApplyMask(source);
    FreeBitmap();
}

void TGIFSubImage::ApplyMask(const QImage& alphaSource)
{
    m_colorMap.SortByUse();
    if (m_colorMap.Count() < 1 || m_colorMap.Count() > 255)
        return;
    const int index = m_colorMap.AppendColor(qRgb(0, 0, 0));
    const QImage argb = alphaSource.convertToFormat(QImage::Format_ARGB32);
    bool masked = false;
    for (int y = 0; y < m_height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uint8_t* out = m_pixels.data() + static_cast<size_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x)
            if (qAlpha(in[x]) < 128) {
                out[x] = static_cast<uint8_t>(index);
                masked = true;
            }
    }
    if (!masked) {
        m_colorMap.RemoveColor(index);
        return;
    }
    auto control = std::make_unique<TGIFGraphicControlExtension>(this);
    TGIFGraphicControlExtension* gce = control.get();
    m_extensions.Add(std::move(control));
    gce->SetTransparentColorIndex(index);
    gce->SetTransparent(true);
}

}  // namespace morvel::gifcodec

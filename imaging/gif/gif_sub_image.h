#pragma once
// One frame: image descriptor, local colour table, pixels, the extensions
// that precede it, and its rendered bitmap and mask.

#include "imaging/gif/gif_color_map.h"
#include "imaging/gif/gif_extensions.h"
#include "imaging/gif/gif_item.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <cstdint>
#include <vector>

class QPainter;

namespace morvel::gifcodec {

class TGIFSubImage : public TGIFItem {
public:
    explicit TGIFSubImage(TGIFPicture* image);
    ~TGIFSubImage() override;

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int left) { m_left = static_cast<uint16_t>(left); }
    void SetTop(int top) { m_top = static_cast<uint16_t>(top); }
    // A change (re)allocates zero-filled pixels and drops bitmap and mask.
    void SetWidth(int width);
    void SetHeight(int height);
    QRect BoundsRect() const { return QRect(m_left, m_top, m_width, m_height); }
    // Moves and sizes the frame; a frame beyond the logical screen widens
    // the screen with warnings.
    void SetBoundsRect(const QRect& rect);
    // The frame's part of the logical screen.
    QRect ScreenRect() const;
    uint8_t Flags() const { return m_flags; }
    bool Interlaced() const { return m_flags & 0x40; }
    void SetInterlaced(bool on) { m_flags = on ? (m_flags | 0x40) : (m_flags & ~0x40); }

    TGIFLocalColorMap& ColorMap() { return m_colorMap; }
    // Local table when it has entries, else the global one when it has
    // entries, else the (empty) local table.
    TGIFColorMap& ActiveColorMap();
    TGIFExtensionList& Extensions() { return m_extensions; }

    bool Empty() const { return m_pixels.empty() || m_width == 0 || m_height == 0; }
    uint8_t* Data() { return m_pixels.data(); }
    const uint8_t* Data() const { return m_pixels.data(); }
    size_t DataSize() const { return m_pixels.size(); }
    uint8_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint8_t index);
    uint8_t* ScanLine(int y);

    TGIFGraphicControlExtension* GraphicControlExtension() const { return m_graphicControl; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    // The frame as an 8-bit bitmap (rendered on first use; null when empty).
    QImage Bitmap();
    // One bit a pixel, set for transparent pixels; null when none is.
    QImage Mask();
    bool HasBitmap() const;
    void FreeBitmap();
    QList<QRgb> Palette();
    void SetPalette(const QList<QRgb>& palette);
    // Forgets the stored palette and the bitmap made with it.
    void DropPalette();

    void Assign(const TGIFSubImage& source);
    // Imports a bitmap: the frame takes its size, its colours (reduced when
    // it has more than 8 bits a pixel) and, when it has an alpha channel,
    // its transparency.
    void AssignImage(const QImage& source);
    // The frame bitmap, as a bitmap receives it.
    QImage ToImage() { return Bitmap(); }

    // Draws the frame into rect (scaled to its place on the screen unless
    // tiling), through its mask when transparent.
    void Draw(QPainter& canvas, const QRect& rect, bool tile, bool transparent);

    int RequiredVersion() const override;
    void LoadFromStream(QIODevice& stream) override;
    // The same, the picture's other frames holding pixelsHeld pixels (the
    // frame list counts them as it loads, rather than once per frame).
    void LoadFromStream(QIODevice& stream, int64_t pixelsHeld);
    void SaveToStream(QIODevice& stream) override;
    void Clear();

private:
    friend class TGIFGraphicControlExtension;
    void SetGraphicControl(TGIFGraphicControlExtension* extension) { m_graphicControl = extension; }
    void Reallocate();
    void RenderBitmap();
    QImage MaskedImage();
    void ApplyMask(const QImage& alphaSource);

    uint16_t m_left = 0;
    uint16_t m_top = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint8_t m_flags = 0;
    TGIFLocalColorMap m_colorMap;
    TGIFExtensionList m_extensions;
    std::vector<uint8_t> m_pixels;
    TGIFGraphicControlExtension* m_graphicControl = nullptr;
    bool m_transparent = false;

    mutable QMutex m_cacheLock;
    QImage m_bitmap;
    QImage m_mask;
    QImage m_masked;
    bool m_needMask = true;
    QList<QRgb> m_palette;
    QList<QRgb> m_bitmapPalette;
};

class TGIFImageList : public TGIFList<TGIFSubImage> {
public:
    using TGIFList::TGIFList;
    // Frames until the trailer; the stream is left on the ";".
    void LoadFromStream(QIODevice& stream);
    void ReportWarning(GIFMessage message);
};

}  // namespace morvel::gifcodec

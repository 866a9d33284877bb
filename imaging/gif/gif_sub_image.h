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

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { left_ = static_cast<uint16_t>(left); }
    void SetTop(int top) { top_ = static_cast<uint16_t>(top); }
    // A change (re)allocates zero-filled pixels and drops bitmap and mask.
    void SetWidth(int width);
    void SetHeight(int height);
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }
    // Moves and sizes the frame; a frame beyond the logical screen widens
    // the screen with warnings.
    void SetBoundsRect(const QRect& rect);
    // The frame's part of the logical screen.
    QRect ScreenRect() const;
    uint8_t Flags() const { return flags_; }
    bool Interlaced() const { return flags_ & 0x40; }
    void SetInterlaced(bool on) { flags_ = on ? (flags_ | 0x40) : (flags_ & ~0x40); }

    TGIFLocalColorMap& ColorMap() { return colorMap_; }
    // Local table when it has entries, else the global one when it has
    // entries, else the (empty) local table.
    TGIFColorMap& ActiveColorMap();
    TGIFExtensionList& Extensions() { return extensions_; }

    bool Empty() const { return pixels_.empty() || width_ == 0 || height_ == 0; }
    uint8_t* Data() { return pixels_.data(); }
    const uint8_t* Data() const { return pixels_.data(); }
    size_t DataSize() const { return pixels_.size(); }
    uint8_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint8_t index);
    uint8_t* ScanLine(int y);

    TGIFGraphicControlExtension* GraphicControlExtension() const { return graphicControl_; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; }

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
    void SetGraphicControl(TGIFGraphicControlExtension* extension) { graphicControl_ = extension; }
    void Reallocate();
    void RenderBitmap();
    QImage MaskedImage();
    void ApplyMask(const QImage& alphaSource);

    uint16_t left_ = 0;
    uint16_t top_ = 0;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint8_t flags_ = 0;
    TGIFLocalColorMap colorMap_;
    TGIFExtensionList extensions_;
    std::vector<uint8_t> pixels_;
    TGIFGraphicControlExtension* graphicControl_ = nullptr;
    bool transparent_ = false;

    mutable QMutex cacheLock_;
    QImage bitmap_;
    QImage mask_;
    QImage masked_;
    bool needMask_ = true;
    QList<QRgb> palette_;
    QList<QRgb> bitmapPalette_;
};

class TGIFImageList : public TGIFList<TGIFSubImage> {
public:
    using TGIFList::TGIFList;
    // Frames until the trailer; the stream is left on the ";".
    void LoadFromStream(QIODevice& stream);
    void ReportWarning(GIFMessage message);
};

} // namespace morvel::gifcodec

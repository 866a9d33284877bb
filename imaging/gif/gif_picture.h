#pragma once
// The GIF picture: a GIF file held as a tree of items (header, frames with
// their extensions), drawn still or animated by painter threads.

#include "imaging/graphic.h"
#include "imaging/gif/gif_header.h"
#include "imaging/gif/gif_sub_image.h"

#include <QColor>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace morvel::gifcodec {

class TGIFPainter;
class TGIFPainterClock;

// PaintOptions bits.
enum : uint16_t {
    kPaintAsync = 1 << 0,          // painter runs on a thread of its own
    kPaintTransparent = 1 << 1,    // draw through the frames' masks
    kPaintAnimate = 1 << 2,        // show every frame, not just the first
    kPaintLoop = 1 << 3,           // play more than one pass
    kPaintLoopForever = 1 << 4,    // ignore the file's loop count
    kPaintValidateCanvas = 1 << 5, // stop once the target is gone
    kPaintDirect = 1 << 6,         // paint on the target, not the cached bitmap
    kPaintClearOnLoop = 1 << 7,    // clear to the background at each pass
    kPaintTile = 1 << 8,           // repeat the image across the rectangle
    kPaintDither = 1 << 9,         // render through the 216-colour cube
    kPaintAutoDither = 1 << 10,    // dither only on palette screens
};

struct TGIFPictureSettings {
    uint16_t PaintOptions = 0x060F;
    int ReductionMethod = 6; // 216-colour cube
    int PaletteBits = 8;
    int DitherMethod = 0; // nearest colour
    int EncoderKind = 0;  // 1 = run-length, otherwise LZW
    QThread::Priority PainterPriority = QThread::NormalPriority;
    int PlaybackSpeed = 100; // percent
    QColor BackgroundColor;  // invalid = from the file
};

// Clipboard format of GIF streams.
constexpr const char* kGIFMimeType = "image/gif";

// The process-wide defaults every new picture copies.
TGIFPictureSettings& GIFPictureDefaults();

// The most pixels a loaded file may hold, all frames together (at first
// MaxPicturePixels); a file that claims more is refused before anything is
// allocated.
int64_t GIFPixelLimit();
void SetGIFPixelLimit(int64_t pixels);

class TGIFPicture : public TGraphic {
public:
    using WarningEvent = std::function<void(TGIFItem* sender, int severity, const QString& message)>;
    using PaintEvent = std::function<void(TGIFPainter* painter)>;

    TGIFPicture();
    ~TGIFPicture() override;
    TGIFPicture(const TGIFPicture&) = delete;
    TGIFPicture& operator=(const TGIFPicture&) = delete;

    TGIFHeader& Header() { return *header_; }
    TGIFImageList& Images() { return *images_; }
    const TGIFImageList& Images() const { return *images_; }
    TGIFGlobalColorMap& GlobalColorMap() { return header_->ColorMap(); }

    // TGraphic
    bool Empty() const override { return images_->Count() == 0; }
    int Width() const override { return header_->Width(); }
    int Height() const override { return header_->Height(); }
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) override;
    void Draw(QPainter& canvas, const QRect& rect) override;
    QImage ToImage() override { return Bitmap(); }
    void AssignImage(const QImage& image) override;
    QList<QRgb> Palette() override;
    void SetPalette(const QList<QRgb>& palette) override;
    void SaveToClipboardFormat(QMimeData& data) override;
    void LoadFromClipboardFormat(const QMimeData& data) override;

    void ClearImage();
    int AddFrame(const QImage& image);
    int AddFrame(std::unique_ptr<TGIFSubImage> frame);
    void Assign(const TGIFPicture* source);
    // The image as a bitmap receives it: frame 0 on the logical screen.
    QImage Bitmap();
    // Largest index bits of the global and local tables.
    int BitsPerPixel() const;
    int ColorResolution() const;
    // Highest version any frame needs, 0 without frames.
    int Version() const;
    bool IsDithering() const;
    int64_t PixelCount() const;

    TGIFPictureSettings& Settings() { return settings_; }
    const TGIFPictureSettings& Settings() const { return settings_; }
    uint16_t PaintOptions() const { return settings_.PaintOptions; }
    void SetPaintOptions(uint16_t options) { settings_.PaintOptions = options; }
    // The painters' clock; none means the system's millisecond clock.
    void SetPainterClock(TGIFPainterClock* clock) { clock_ = clock; }
    TGIFPainterClock* PainterClock() const { return clock_; }

    virtual void ReportWarning(TGIFItem* sender, GIFMessage message);

    // Painters (one per canvas the animated image is drawn on).
    TGIFPainter* StartPainter(QImage* target, const QRect& rect, uint16_t options, TGIFPainter** slot);
    void StopDrawPainter();
    void StopAllPainters();
    int PainterCount();
    TGIFPainter* DrawPainter();

    // Used by frames and painters.
    void NotifyPaletteChanged();
    void SetPaletteModified() { paletteModified_ = true; }
    void FireChangedIfPaletteModified();
    void FreeBitmap();
    void ChangedFromFrame()
    {
        FreeBitmap();
        if (OnOwnerThread())
            Changed();
    }
    void ChangedFromPainter() { Changed(); }
    // Events reach the owner only on the picture's own thread; frames that
    // painters render on theirs stay silent.
    bool OnOwnerThread() const { return QThread::currentThread() == ownerThread_; }
    void ReportProgress(TProgressStage stage, int percent, const char* message)
    {
        if (OnOwnerThread())
            Progress(stage, percent, QString::fromLatin1(message));
    }

    WarningEvent OnGIFWarning;
    PaintEvent OnPaintStart;
    PaintEvent OnPaintLoop;
    PaintEvent OnPaintFrame;
    PaintEvent OnPaintFrameDone;
    PaintEvent OnPaintEnd;

private:
    friend class TGIFPainter;
    void ReapPainters();
    void PainterEnded(TGIFPainter* painter);
    void ShowPainterFrame(TGIFPainter* painter);

    std::unique_ptr<TGIFHeader> header_;
    std::unique_ptr<TGIFImageList> images_;
    TGIFPictureSettings settings_;
    TGIFPainterClock* clock_ = nullptr;
    QThread* ownerThread_ = QThread::currentThread();

    QMutex painterLock_;
    std::vector<std::unique_ptr<TGIFPainter>> painters_;
    std::vector<std::unique_ptr<TGIFPainter>> endedPainters_;
    TGIFPainter* drawPainter_ = nullptr;
    QRect drawRect_;
    QImage* drawTarget_ = nullptr;

    mutable QMutex cacheLock_;
    QImage bitmap_;
    QList<QRgb> bitmapPalette_;
    QList<QRgb> palette_;
    bool paletteModified_ = false;
    bool drawing_ = false;
    bool inPalette_ = false;
};

} // namespace morvel::gifcodec

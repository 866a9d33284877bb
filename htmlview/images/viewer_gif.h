// The viewer's animated GIF image: all frames composed into one strip (see
// viewer_gif_strip.h); animation only picks the strip's column of the
// current frame. Copies share the strip and animate on their own.
#pragma once

#include "htmlview/images/ht_bitmap.h"
#include "htmlview/images/memory_stream.h"

#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace morvel::htmlview {

class TGif;

struct TgfFrame {
    int Disposal = 0; // 0-3
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Delay = 0; // milliseconds
};
using TgfFrameList = std::vector<TgfFrame>;

class TViewerGif {
public:
    // Builds the strip of a parsed file; throws on a strip that cannot be made.
    explicit TViewerGif(const TGif& gif);
    // A copy for one use on a page: same strip, own frames and animation,
    // starting at frame 1, iteration 1.
    TViewerGif(const TViewerGif& source);
    TViewerGif& operator=(const TViewerGif&) = delete;

    bool Animated() const { return animated_; }
    int CurrentFrame() const { return currentFrame_; }
    int NumFrames() const { return int(frames_.size()); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // 0 animates for ever.
    int NumIterations() const { return numIterations_; }
    int CurrentIteration() const { return currentIteration_; }
    bool IsTransparent() const { return transparent_; }
    bool IsCopy() const { return isCopy_; }
    const ThtBitmap& Strip() const { return *strip_; }
    const TgfFrameList& Frames() const { return frames_; }
    QRect LastDrawnRect() const { return lastRect_; }
    int CurrentDelay() const { return currentDelay_; }

    bool Visible = true;
    // Set by the document when it draws the image, read by its timer.
    bool ShowIt = false;

    bool Animate() const { return animate_; }
    void SetAnimate(bool animate);
    void SetCurrentFrame(int frame);
    // One tick of the document's timer: advances when the current frame's
    // delay has passed. True when it did: the last drawn place
    // (LastDrawnRect) needs painting again.
    bool StepAnimation();
    void DrawFrame(TCanvas& canvas, int x, int y, int width, int height);

    // The first frame as a plain bitmap, made on first use.
    const QImage& FirstFrameBitmap();
    // Null when the image is not transparent.
    const QImage* FirstFrameMask();

private:
    std::shared_ptr<const ThtBitmap> strip_;
    TgfFrameList frames_;
    bool animated_ = false;
    int currentFrame_ = 1;
    int width_ = 0;
    int height_ = 0;
    int numIterations_ = 0;
    bool transparent_ = false;
    bool animate_ = false;
    int currentIteration_ = 1;
    uint32_t lastTime_ = 0;
    int currentDelay_ = 0;
    QRect lastRect_;
    bool isCopy_ = false;
    std::optional<QImage> firstFrame_;
    QImage firstFrameMask_;
};

// The image of a GIF file in memory, or null on any error (no message).
// singleFrame is set when the file has fewer than two frames.
std::unique_ptr<TViewerGif> LoadGIFStream(const uint8_t* data, size_t size, bool& singleFrame);
std::unique_ptr<TViewerGif> LoadGIFStream(const TMemoryStream& stream, bool& singleFrame);
std::unique_ptr<TViewerGif> LoadGIFFile(const QString& fileName, bool& singleFrame);

} // namespace morvel::htmlview

/*
 * Builds the viewer's GIF image from a parsed TGif and runs its animation. The constructor
 * composes all frames into one strip bitmap held through a shared_ptr, and copies each frame's
 * placement and delay. A timer drives StepAnimation, which moves currentFrame_ once its delay has
 * passed and counts loop iterations. DrawFrame draws that frame's column of the strip into the
 * given rectangle. The loaders read a file, stream or memory block, and turn any exception into a
 * null result.
 */
#include "htmlview/images/viewer_gif.h"

#include "htmlview/images/viewer_clock.h"
#include "htmlview/images/viewer_gif_parser.h"
#include "htmlview/images/viewer_gif_strip.h"

#include <QFile>
#include <algorithm>

namespace morvel::htmlview {

TViewerGif::TViewerGif(const TGif& gif)
{
    TGifStrip strip = BuildGifStrip(gif);
    auto bitmap = std::make_shared<ThtBitmap>();
    bitmap->Bitmap = std::move(strip.Bitmap);
    bitmap->TransparencyMask = std::move(strip.Mask);
    // The image counts as masked only when building the strip produced a mask.
    bitmap->IsMasked = !bitmap->TransparencyMask.isNull();
    strip_ = std::move(bitmap);

    animated_ = gif.Images.size() > 1;
    width_ = gif.Screen.Width;
    height_ = gif.Screen.Height;
    // A loop count of 0 or below becomes 0, which animates for ever; a count of 3 stays 3.
    numIterations_ = gif.LoopCount >= 1 ? gif.LoopCount : 0;
    transparent_ = gif.AnyTransparent();
    for (const TGifImageDescriptor& image : gif.Images) {
        TgfFrame frame;
        frame.Disposal = image.Disposal();
        frame.Left = image.Left;
        frame.Top = image.Top;
        frame.Width = image.ClipWidth;
        frame.Height = image.ClipHeight;
        // The delay is scaled by ten and never below 30 ms: a delay of 2 gives 30, a delay of 5
        // gives 50.
        frame.Delay = std::max(30, 10 * image.Delay());
        frames_.push_back(frame);
    }
}

// Animation restarts at frame 1, iteration 1. The last drawn rectangle, the first-frame cache and
// ShowIt are not copied.
TViewerGif::TViewerGif(const TViewerGif& source)
    : Visible(source.Visible), strip_(source.strip_), frames_(source.frames_), animated_(source.animated_),
      currentFrame_(1), width_(source.width_), height_(source.height_), numIterations_(source.numIterations_),
      transparent_(source.transparent_), animate_(source.animate_), currentIteration_(1), lastTime_(source.lastTime_),
      currentDelay_(source.currentDelay_), isCopy_(true)
{}

void TViewerGif::SetAnimate(bool animate)
{
    if (animate == animate_)
        return;
    animate_ = animate;
    // Switching on restarts timing from now with the current frame's delay, at least 1 ms, so the
    // first step waits out a full delay.
    currentIteration_ = 1;
    if (animate && NumFrames() > 1) {
        currentDelay_ = std::max(frames_[size_t(currentFrame_ - 1)].Delay, 1);
        lastTime_ = ViewerMilliseconds();
    }
}

void TViewerGif::SetCurrentFrame(int frame)
{
    if (frame == currentFrame_)
        return;
    // Out-of-range values wrap: with 4 frames, 5 gives 1 and 0 gives 4.
    if (frame > NumFrames())
        currentFrame_ = 1;
    else if (frame < 1)
        currentFrame_ = NumFrames();
    else
        currentFrame_ = frame;
}

bool TViewerGif::StepAnimation()
{
    if (!animate_ || frames_.empty())
        return false;
    const uint32_t now = ViewerMilliseconds();
    // The unsigned subtraction stays correct when the millisecond counter wraps around.
    if (now - lastTime_ < uint32_t(currentDelay_))
        return false;
    lastTime_ = now;
    // Passing the last frame ends an iteration: with numIterations_ 2, the second arrival at the
    // last frame stops the animation there.
    if (currentFrame_ >= NumFrames()) {
        if (numIterations_ > 0 && currentIteration_ >= numIterations_) {
            animate_ = false; // the last frame stays shown
            return false;
        }
        ++currentIteration_;
    }
    ++currentFrame_;
    if (currentFrame_ > NumFrames() || currentFrame_ < 1)
        currentFrame_ = 1;
    currentDelay_ = std::max(frames_[size_t(currentFrame_ - 1)].Delay, 1);
    return true;
}

void TViewerGif::DrawFrame(TCanvas& canvas, int x, int y, int width, int height)
{
    // The rectangle is recorded even when nothing is drawn, so a later repaint after StepAnimation
    // targets the right place.
    lastRect_ = QRect(x, y, width, height);
    if (!Visible || frames_.empty())
        return;
    // Frames sit side by side in the strip: frame 3 of a 40-pixel-wide image is read from x = 80.
    const QRect source((currentFrame_ - 1) * width_, 0, width_, height_);
    strip_->StretchDraw(canvas, lastRect_, source);
}

const QImage& TViewerGif::FirstFrameBitmap()
{
    if (!firstFrame_) {
        // Caches the strip's first column, and its mask when there is one, on first use.
        firstFrame_ = strip_->Bitmap.copy(0, 0, width_, height_);
        if (!strip_->TransparencyMask.isNull())
            firstFrameMask_ = strip_->TransparencyMask.copy(0, 0, width_, height_);
    }
    return *firstFrame_;
}

const QImage* TViewerGif::FirstFrameMask()
{
    if (!transparent_)
        return nullptr;
    // Builds the cache, which also fills firstFrameMask_.
    FirstFrameBitmap();
    return firstFrameMask_.isNull() ? nullptr : &firstFrameMask_;
}

std::unique_ptr<TViewerGif> LoadGIFStream(const uint8_t* data, size_t size, bool& singleFrame)
{
    singleFrame = true;
    try {
        TGif gif;
        gif.LoadFromMemory(data, size);
        auto image = std::make_unique<TViewerGif>(gif);
        // singleFrame is cleared only for a successfully loaded file of two or more frames; on any
        // error it stays true.
        singleFrame = image->NumFrames() < 2;
        return image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TViewerGif> LoadGIFStream(const TMemoryStream& stream, bool& singleFrame)
{
    singleFrame = true;
    if (stream.Memory() == nullptr)
        return nullptr;
    return LoadGIFStream(stream.Memory(), size_t(stream.Size()), singleFrame);
}

std::unique_ptr<TViewerGif> LoadGIFFile(const QString& fileName, bool& singleFrame)
{
    singleFrame = true;
    QFile file(fileName);
    // A file that cannot be opened gives null with singleFrame left true.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    return LoadGIFStream(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), singleFrame);
}

} // namespace morvel::htmlview

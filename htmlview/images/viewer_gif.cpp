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
    bitmap->IsMasked = !bitmap->TransparencyMask.isNull();
    FStrip = std::move(bitmap);

    FAnimated = gif.Images.size() > 1;
    FWidth = gif.Screen.Width;
    FHeight = gif.Screen.Height;
    FNumIterations = gif.LoopCount >= 1 ? gif.LoopCount : 0;
    FTransparent = gif.AnyTransparent();
    for (const TGifImageDescriptor& image : gif.Images) {
        TgfFrame frame;
        frame.Disposal = image.Disposal();
        frame.Left = image.Left;
        frame.Top = image.Top;
        frame.Width = image.ClipWidth;
        frame.Height = image.ClipHeight;
        frame.Delay = std::max(30, 10 * image.Delay());
        FFrames.push_back(frame);
    }
}

TViewerGif::TViewerGif(const TViewerGif& source)
    : Visible(source.Visible)
    , FStrip(source.FStrip)
    , FFrames(source.FFrames)
    , FAnimated(source.FAnimated)
    , FCurrentFrame(1)
    , FWidth(source.FWidth)
    , FHeight(source.FHeight)
    , FNumIterations(source.FNumIterations)
    , FTransparent(source.FTransparent)
    , FAnimate(source.FAnimate)
    , FCurrentIteration(1)
    , FLastTime(source.FLastTime)
    , FCurrentDelay(source.FCurrentDelay)
    , FIsCopy(true)
{
}

void TViewerGif::SetAnimate(bool animate)
{
    if (animate == FAnimate)
        return;
    FAnimate = animate;
    FCurrentIteration = 1;
    if (animate && NumFrames() > 1) {
        FCurrentDelay = std::max(FFrames[size_t(FCurrentFrame - 1)].Delay, 1);
        FLastTime = ViewerMilliseconds();
    }
}

void TViewerGif::SetCurrentFrame(int frame)
{
    if (frame == FCurrentFrame)
        return;
    if (frame > NumFrames())
        FCurrentFrame = 1;
    else if (frame < 1)
        FCurrentFrame = NumFrames();
    else
        FCurrentFrame = frame;
}

bool TViewerGif::StepAnimation()
{
    if (!FAnimate || FFrames.empty())
        return false;
    const uint32_t now = ViewerMilliseconds();
    if (now - FLastTime < uint32_t(FCurrentDelay))
        return false;
    FLastTime = now;
    if (FCurrentFrame >= NumFrames()) {
        if (FNumIterations > 0 && FCurrentIteration >= FNumIterations) {
            FAnimate = false; // the last frame stays shown
            return false;
        }
        ++FCurrentIteration;
    }
    ++FCurrentFrame;
    if (FCurrentFrame > NumFrames() || FCurrentFrame < 1)
        FCurrentFrame = 1;
    FCurrentDelay = std::max(FFrames[size_t(FCurrentFrame - 1)].Delay, 1);
    return true;
}

void TViewerGif::DrawFrame(TCanvas& canvas, int x, int y, int width, int height)
{
    FLastRect = QRect(x, y, width, height);
    if (!Visible || FFrames.empty())
        return;
    const QRect source((FCurrentFrame - 1) * FWidth, 0, FWidth, FHeight);
    FStrip->StretchDraw(canvas, FLastRect, source);
}

const QImage& TViewerGif::FirstFrameBitmap()
{
    if (!FFirstFrame) {
        FFirstFrame = FStrip->Bitmap.copy(0, 0, FWidth, FHeight);
        if (!FStrip->TransparencyMask.isNull())
            FFirstFrameMask = FStrip->TransparencyMask.copy(0, 0, FWidth, FHeight);
    }
    return *FFirstFrame;
}

const QImage* TViewerGif::FirstFrameMask()
{
    if (!FTransparent)
        return nullptr;
    FirstFrameBitmap();
    return FFirstFrameMask.isNull() ? nullptr : &FFirstFrameMask;
}

std::unique_ptr<TViewerGif> LoadGIFStream(const uint8_t* data, size_t size, bool& singleFrame)
{
    singleFrame = true;
    try {
        TGif gif;
        gif.LoadFromMemory(data, size);
        auto image = std::make_unique<TViewerGif>(gif);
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
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    return LoadGIFStream(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), singleFrame);
}

} // namespace morvel::htmlview

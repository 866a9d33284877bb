// Animated pictures in the image pane: the picture's painter composes the
// frames on the logical screen in a thread of its own; each finished frame
// becomes the pane's picture, zoomed and filtered like a still one.

#include "app/main_window.h"
#include "imaging/gif/gif_painter.h"
#include "imaging/gif/gif_picture.h"

#include <QLabel>

namespace morvel {

QImage TForm1::startAnimation(std::unique_ptr<TGraphic> picture)
{
    stopAnimation();
    if (!picture)
        return {};
    QImage first = picture->ToImage();
    auto* gif = dynamic_cast<gifcodec::TGIFPicture*>(picture.get());
    if (!gif || gif->Images().Count() < 2 || !(gif->PaintOptions() & gifcodec::kPaintAnimate) || first.isNull())
        return first;

    picture.release();
    animation_.reset(gif);
    animation_->SetPainterClock(animationClock_);
    // What lies under the picture is the pane's black, so transparent parts
    // and frames cleared to the background show black as a still picture does.
    animationTarget_ = QImage(first.size(), QImage::Format_ARGB32_Premultiplied);
    animationTarget_.fill(Qt::black);
    animation_->OnChange = [this] { animationFrameChanged(); };
    // Never a synchronous painter: it would hold the window for the whole animation.
    const uint16_t options =
        (animation_->PaintOptions() | gifcodec::kPaintAsync) & static_cast<uint16_t>(~gifcodec::kPaintDirect);
    if (gifcodec::TGIFPainter* painter =
            animation_->StartPainter(&animationTarget_, animationTarget_.rect(), options, nullptr))
        painter->Resume(animation_->Settings().PainterPriority);
    return first;
}

void TForm1::stopAnimation()
{
    if (!animation_)
        return;
    animation_->OnChange = {};
    // A running painter waits on its event between frames; stopping sets it,
    // so the wait for its end is no longer than one frame's composition.
    animation_->StopAllPainters();
    animation_.reset();
    animationTarget_ = QImage();
}

bool TForm1::Animating() const
{
    return animation_ && animation_->PainterCount() > 0;
}

void TForm1::animationFrameChanged()
{
    try {
        if (animationTarget_.isNull() || !image1_->isVisibleTo(this))
            return;
        originalBitmap_ = animationTarget_.convertToFormat(QImage::Format_RGB32);
        zoomedFilterRow_ = -1; // the same size, but a new picture to resample
        if (shownSize_ == originalBitmap_.size())
            showZoomed(originalBitmap_);
        else
            FormResize();
    } catch (...) {
        // The previous frame stays on screen.
    }
}

} // namespace morvel

// Drawing the picture: still frames directly, animations through painters.

#include "imaging/gif/gif_painter.h"
#include "imaging/gif/gif_picture.h"

#include "crypto/scope_exit.h"

#include <QMutexLocker>
#include <QPainter>

namespace morvel::gifcodec {

void TGIFPicture::Draw(QPainter& canvas, const QRect& rect)
{
    // drawing_ turns a Draw reached from inside a Draw on this object into a no-op; the scope
    // guard resets it even if drawing throws.
    if (drawing_ || Empty())
        return;
    drawing_ = true;
    const TScopeExit leave([this] { drawing_ = false; });

    const uint16_t options = settings_.PaintOptions;
    // With one frame, or animation off, frame 0 is drawn straight away and no painter is involved.
    if (images_->Count() == 1 || !(options & kPaintAnimate)) {
        (*images_)[0]->Draw(canvas, rect, options & kPaintTile, options & kPaintTransparent);
        return;
    }
    // Painters that have ended are joined first, and their last frame is applied.
    ReapPainters();

    auto* device = dynamic_cast<QImage*>(canvas.device());
    // Direct painting needs a QImage device; if the canvas is anything else, the cached-bitmap
    // path below is used.
    if ((options & kPaintDirect) && device) {
        bool same;
        {
            QMutexLocker lock(&painterLock_);
            same = drawPainter_ && drawPainter_->Target() == device && drawPainter_->Rect() == rect;
        }
        // A running draw painter is reused only for the same target and rectangle; otherwise it is
        // stopped and a new one is started on the device.
        if (!same) {
            StopDrawPainter();
            if (TGIFPainter* painter = StartPainter(device, rect, options, &drawPainter_))
                painter->Resume(settings_.PainterPriority);
        }
        return;
    }

    bool haveBitmap;
    {
        QMutexLocker lock(&cacheLock_);
        haveBitmap = !bitmap_.isNull();
    }
    // Without a cached bitmap, a transparent screen-size image is made, seeded with what the
    // target shows under rect, and a painter animates into bitmap_ itself.
    if (!haveBitmap) {
        StopDrawPainter();
        QImage bitmap;
        if (Width() > 0 && Height() > 0) {
            bitmap = QImage(Width(), Height(), QImage::Format_ARGB32_Premultiplied);
            bitmap.fill(Qt::transparent);
            // The animation starts over what the target shows.
            if (device && !rect.isEmpty()) {
                QPainter copy(&bitmap);
                copy.drawImage(bitmap.rect(), *device, rect);
            }
        }
        {
            QMutexLocker lock(&cacheLock_);
            bitmap_ = bitmap;
            bitmapPalette_.clear();
        }
        // Without kPaintDirect, the painter draws into the cache and never onto the caller's
        // device.
        const uint16_t bitmapOptions = options & static_cast<uint16_t>(~kPaintDirect);
        if (TGIFPainter* painter = StartPainter(&bitmap_, bitmap_.rect(), bitmapOptions, &drawPainter_)) {
            painter->Resume(settings_.PainterPriority);
            // Waiting for the first shown frame gives this call something to draw.
            painter->WaitUntilShownOrEnded();
            painter->ApplyFrame();
        }
    }

    QImage bitmap;
    {
        QMutexLocker lock(&cacheLock_);
        bitmap = bitmap_;
    }
    if (bitmap.isNull())
        return;
    if (options & kPaintTile) {
        // Cells start at the rectangle's corner and step by the bitmap size, with the last ones
        // clipped, e.g. a 250-wide rect and a 100-wide bitmap give cells at +0, +100 and +200, the
        // last drawing only the bitmap's left 50 columns.
        for (int y = rect.top(); y <= rect.bottom(); y += bitmap.height())
            for (int x = rect.left(); x <= rect.right(); x += bitmap.width()) {
                const QRect cell = QRect(x, y, bitmap.width(), bitmap.height()).intersected(rect);
                canvas.drawImage(cell.topLeft(), bitmap, QRect(0, 0, cell.width(), cell.height()));
            }
    } else {
        canvas.drawImage(rect, bitmap);
    }
}

TGIFPainter* TGIFPicture::StartPainter(QImage* target, const QRect& rect, uint16_t options, TGIFPainter** slot)
{
    // Nothing to draw: the slot is cleared so the caller sees no painter.
    if (Empty() || rect.isEmpty()) {
        QMutexLocker lock(&painterLock_);
        if (slot)
            *slot = nullptr;
        return nullptr;
    }
    auto owned = std::make_unique<TGIFPainter>(this, target, rect, options, slot, clock_);
    TGIFPainter* painter = owned.get();
    // Handlers are copied at start, so later changes to the picture's handlers do not reach a
    // running painter.
    painter->OnPaintStart = OnPaintStart;
    painter->OnPaintLoop = OnPaintLoop;
    painter->OnPaintFrame = OnPaintFrame;
    painter->OnPaintFrameDone = OnPaintFrameDone;
    painter->OnPaintEnd = OnPaintEnd;
    {
        QMutexLocker lock(&painterLock_);
        painters_.push_back(std::move(owned));
        if (slot)
            *slot = painter;
    }
    // An asynchronous painter is returned for the caller to Resume. A synchronous one runs here to
    // the end, is reaped, any error becomes a GIFException, and nullptr is returned.
    if (painter->Asynchronous())
        return painter;

    painter->Execute();
    const std::string error = painter->ErrorMessage();
    ReapPainters();
    if (!error.empty())
        throw GIFException(error);
    return nullptr;
}

void TGIFPicture::PainterEnded(TGIFPainter* painter)
{
    QMutexLocker lock(&painterLock_);
    // The slot is cleared only if it still points at this painter; a newer painter may already
    // hold it.
    if (painter->slot_ && *painter->slot_ == painter)
        *painter->slot_ = nullptr;
    for (auto it = painters_.begin(); it != painters_.end(); ++it)
        if (it->get() == painter) {
            // Ownership moves to endedPainters_, so the painter is destroyed later in
            // ReapPainters, after wait().
            endedPainters_.push_back(std::move(*it));
            painters_.erase(it);
            break;
        }
}

void TGIFPicture::ReapPainters()
{
    std::vector<std::unique_ptr<TGIFPainter>> ended;
    {
        QMutexLocker lock(&painterLock_);
        // The list is swapped out under the lock and waited on outside it, so painters ending
        // meanwhile can still take the lock.
        ended.swap(endedPainters_);
    }
    for (auto& painter : ended) {
        painter->wait();
        // The last frame may still be on its way to the target.
        painter->ApplyFrame();
    }
}

void TGIFPicture::StopDrawPainter()
{
    // Repeats until no draw painter is left. An asynchronous one is waited for outside the lock
    // and then removed if the slot still holds it; a synchronous one is only told to stop.
    for (;;) {
        TGIFPainter* painter;
        {
            QMutexLocker lock(&painterLock_);
            painter = drawPainter_;
            if (!painter)
                break;
            painter->Stop();
            if (!painter->Asynchronous())
                break;
        }
        // Painters never wait for this thread, so waiting for one is safe.
        painter->wait();
        QMutexLocker lock(&painterLock_);
        if (drawPainter_ == painter)
            drawPainter_ = nullptr;
    }
    // The bitmap the painter drew into is freed, so the next Draw starts a fresh one.
    ReapPainters();
    FreeBitmap();
}

void TGIFPicture::StopAllPainters()
{
    // Every painter is told to stop under the lock, but waiting happens after the lock is
    // released, since PainterEnded needs painterLock_.
    std::vector<TGIFPainter*> running;
    {
        QMutexLocker lock(&painterLock_);
        for (auto& painter : painters_) {
            painter->Stop();
            if (painter->Asynchronous())
                running.push_back(painter.get());
        }
    }
    for (TGIFPainter* painter : running)
        painter->wait();
    ReapPainters();
    FreeBitmap();
}

int TGIFPicture::PainterCount()
{
    QMutexLocker lock(&painterLock_);
    return static_cast<int>(painters_.size());
}

TGIFPainter* TGIFPicture::DrawPainter()
{
    QMutexLocker lock(&painterLock_);
    return drawPainter_;
}

} // namespace morvel::gifcodec

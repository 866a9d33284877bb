// Drawing the picture: still frames directly, animations through painters.

#include "imaging/gif/gif_painter.h"
#include "imaging/gif/gif_picture.h"

#include <QMutexLocker>
#include <QPainter>

namespace morvel::gifcodec {

void TGIFPicture::Draw(QPainter& canvas, const QRect& rect)
{
    if (m_drawing || Empty())
        return;
    m_drawing = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{m_drawing};

    const uint16_t options = m_settings.PaintOptions;
    if (m_images->Count() == 1 || !(options & kPaintAnimate)) {
        (*m_images)[0]->Draw(canvas, rect, options & kPaintTile, options & kPaintTransparent);
        return;
    }
    ReapPainters();

    auto* device = dynamic_cast<QImage*>(canvas.device());
    if ((options & kPaintDirect) && device) {
        bool same;
        {
            QMutexLocker lock(&m_painterLock);
            same = m_drawPainter && m_drawPainter->Target() == device && m_drawPainter->Rect() == rect;
        }
        if (!same) {
            StopDrawPainter();
            if (TGIFPainter* painter = StartPainter(device, rect, options, &m_drawPainter))
                painter->Resume(m_settings.PainterPriority);
        }
        return;
    }

    bool haveBitmap;
    {
        QMutexLocker lock(&m_cacheLock);
        haveBitmap = !m_bitmap.isNull();
    }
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
            QMutexLocker lock(&m_cacheLock);
            m_bitmap = bitmap;
            m_bitmapPalette.clear();
        }
        const uint16_t bitmapOptions = options & static_cast<uint16_t>(~kPaintDirect);
        if (TGIFPainter* painter = StartPainter(&m_bitmap, m_bitmap.rect(), bitmapOptions, &m_drawPainter)) {
            painter->Resume(m_settings.PainterPriority);
            painter->WaitUntilShownOrEnded();
            painter->ApplyFrame();
        }
    }

    QImage bitmap;
    {
        QMutexLocker lock(&m_cacheLock);
        bitmap = m_bitmap;
    }
    if (bitmap.isNull())
        return;
    if (options & kPaintTile) {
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
    if (Empty() || rect.isEmpty()) {
        QMutexLocker lock(&m_painterLock);
        if (slot)
            *slot = nullptr;
        return nullptr;
    }
    auto owned = std::make_unique<TGIFPainter>(this, target, rect, options, slot, m_clock);
    TGIFPainter* painter = owned.get();
    painter->OnPaintStart = OnPaintStart;
    painter->OnPaintLoop = OnPaintLoop;
    painter->OnPaintFrame = OnPaintFrame;
    painter->OnPaintFrameDone = OnPaintFrameDone;
    painter->OnPaintEnd = OnPaintEnd;
    {
        QMutexLocker lock(&m_painterLock);
        m_painters.push_back(std::move(owned));
        if (slot)
            *slot = painter;
    }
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
    QMutexLocker lock(&m_painterLock);
    if (painter->m_slot && *painter->m_slot == painter)
        *painter->m_slot = nullptr;
    for (auto it = m_painters.begin(); it != m_painters.end(); ++it)
        if (it->get() == painter) {
            m_endedPainters.push_back(std::move(*it));
            m_painters.erase(it);
            break;
        }
}

void TGIFPicture::ReapPainters()
{
    std::vector<std::unique_ptr<TGIFPainter>> ended;
    {
        QMutexLocker lock(&m_painterLock);
        ended.swap(m_endedPainters);
    }
    for (auto& painter : ended) {
        painter->wait();
        // The last frame may still be on its way to the target.
        painter->ApplyFrame();
    }
}

void TGIFPicture::StopDrawPainter()
{
    for (;;) {
        TGIFPainter* painter;
        {
            QMutexLocker lock(&m_painterLock);
            painter = m_drawPainter;
            if (!painter)
                break;
            painter->Stop();
            if (!painter->Asynchronous())
                break;
        }
        // Painters never wait for this thread, so waiting for one is safe.
        painter->wait();
        QMutexLocker lock(&m_painterLock);
        if (m_drawPainter == painter)
            m_drawPainter = nullptr;
    }
    ReapPainters();
    FreeBitmap();
}

void TGIFPicture::StopAllPainters()
{
    std::vector<TGIFPainter*> running;
    {
        QMutexLocker lock(&m_painterLock);
        for (auto& painter : m_painters) {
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
    QMutexLocker lock(&m_painterLock);
    return static_cast<int>(m_painters.size());
}

TGIFPainter* TGIFPicture::DrawPainter()
{
    QMutexLocker lock(&m_painterLock);
    return m_drawPainter;
}

}  // namespace morvel::gifcodec

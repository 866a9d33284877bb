// Painting: one off-screen picture per paint, the background tiled with
// the scroll position, then the visible band of the document.
#include "htmlview/widget/page_viewer.h"

#include "htmlview/images/mono_mask.h"
#include "htmlview/parse/parse_thread.h"
#include "htmlview/widget/qt_canvas.h"

#include <QPainter>
#include <QPixmap>

namespace morvel::htmlview {

void TPageViewer::DrawBackground(QPainter& painter, const QRect& clip)
{
    painter.fillRect(clip, ToQColor(background_));
    if (!viewImages_ || !DocumentReadable())
        return;
    const QImage* image = doc_.GetBackgroundBitmap();
    if (image == nullptr || image->isNull())
        return;
    try {
        const QImage* mask = doc_.BackgroundMask();
        const QPixmap tile = QPixmap::fromImage(mask != nullptr ? MaskedToAlpha(*image, *mask) : *image);
        if (tile.isNull())
            return;
        const int width = tile.width();
        const int height = tile.height();
        // Tiles start at -(position mod size), so they move with the page.
        const int originX = -(HPosition() % width);
        const int originY = -(Position() % height);
        const QPoint offset(((clip.left() - originX) % width + width) % width,
                            ((clip.top() - originY) % height + height) % height);
        painter.drawTiledPixmap(clip, tile, offset);
    } catch (...) {
        painter.fillRect(clip, ToQColor(background_));
    }
}

void TPageViewer::PaintDocument(QPainter& painter, const QRect& clip)
{
    if (paintingSuppressed_ || clip.isEmpty())
        return;
    const qreal ratio = panel_->devicePixelRatioF();
    QImage buffer(clip.size() * ratio, QImage::Format_RGB32);
    if (buffer.isNull()) {
        // No memory for the off-screen picture: the background at least.
        painter.fillRect(clip, ToQColor(background_));
        return;
    }
    buffer.setDevicePixelRatio(ratio);
    {
        QPainter offscreen(&buffer);
        offscreen.translate(-clip.topLeft());
        offscreen.setClipRect(clip);
        DrawBackground(offscreen, clip);
        TQtCanvas canvas(offscreen);
        if (DocumentReadable())
            doc_.Draw(canvas, clip, MaxDocWidth, marginWidthEff_ - HPosition());
    }
    painter.drawImage(clip.topLeft(), buffer);
}

} // namespace morvel::htmlview

#include "htmlview/images/ht_bitmap.h"

#include "htmlview/images/mono_mask.h"

#include <QPainter>

namespace morvel::htmlview {

void ThtBitmap::StretchDraw(QPainter& painter, const QRect& target, const QRect& source) const
{
    if (Bitmap.isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (IsMasked && !TransparencyMask.isNull()) {
        if (FComposite.isNull())
            FComposite = MaskedToAlpha(Bitmap, TransparencyMask);
        painter.drawImage(target, FComposite, source);
    } else {
        painter.drawImage(target, Bitmap, source);
    }
    painter.restore();
}

} // namespace morvel::htmlview

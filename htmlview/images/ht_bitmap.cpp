#include "htmlview/images/ht_bitmap.h"

#include "htmlview/images/mono_mask.h"

namespace morvel::htmlview {

void ThtBitmap::StretchDraw(TCanvas& canvas, const QRect& target, const QRect& source) const
{
    if (Bitmap.isNull() || target.isEmpty())
        return;
    if (IsMasked && !TransparencyMask.isNull()) {
        if (FComposite.isNull())
            FComposite = MaskedToAlpha(Bitmap, TransparencyMask);
        canvas.DrawImage(target, FComposite, source);
    } else {
        canvas.DrawImage(target, Bitmap, source);
    }
}

} // namespace morvel::htmlview

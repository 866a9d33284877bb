/*
 * Draws a bitmap stretched without smoothing, blending it through its mask as alpha. The composite
 * is built once and reused on later draws.
 */
#include "htmlview/images/ht_bitmap.h"

#include "htmlview/images/mono_mask.h"

namespace morvel::htmlview {

void ThtBitmap::StretchDraw(TCanvas& canvas, const QRect& target, const QRect& source) const
{
    // A null bitmap or an empty target draws nothing.
    if (Bitmap.isNull() || target.isEmpty())
        return;
    if (IsMasked && !TransparencyMask.isNull()) {
        if (composite_.isNull())
            composite_ = MaskedToAlpha(Bitmap, TransparencyMask);
        canvas.DrawImage(target, composite_, source);
    } else {
        canvas.DrawImage(target, Bitmap, source);
    }
}

} // namespace morvel::htmlview

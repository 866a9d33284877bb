// Transparency masks: one-bit pictures of an image's size in which a set
// (white) pixel is transparent and a clear (black) one opaque.
#pragma once

#include <QImage>

namespace morvel::htmlview {

// A mask of the size with every pixel opaque; null when it cannot be made.
QImage NewMask(int width, int height);

bool IsMaskTransparent(const QImage& mask, int x, int y);
void SetMaskTransparent(QImage& mask, int x, int y);

// The image with the mask's transparent pixels as alpha 0.
QImage MaskedToAlpha(const QImage& image, const QImage& mask);

} // namespace morvel::htmlview

/*
 * Composes every decoded frame into one wide RGB32 image, with frame i in column i, each column as
 * wide as the logical screen, so each column shows the picture as it stands after frame i. Frames
 * are drawn in order. After a frame is drawn, its column is copied into the next, and the next
 * frame draws over that copy, so pixels it leaves untouched or transparent keep the earlier state.
 * When any frame has transparency, a byte-per-pixel mask follows the same steps and is packed into
 * a one-bit image at the end.
 */
#include "htmlview/images/viewer_gif_strip.h"

#include "htmlview/images/mono_mask.h"
#include "htmlview/images/viewer_gif_error.h"
#include "imaging/picture_limits.h"

#include <cstring>
#include <vector>

namespace morvel::htmlview {

TGifStrip BuildGifStrip(const TGif& gif)
{
    const int screenWidth = gif.Screen.Width;
    const int screenHeight = gif.Screen.Height;
    const int64_t frames = int64_t(gif.Images.size());
    const int64_t stripWidth = int64_t(screenWidth) * frames;
    // Width is computed in 64 bits and checked before the QImage is made; for example, 500 pixels
    // wide with 40 frames gives 20000 columns.
    if (screenWidth <= 0 || screenHeight <= 0 || frames == 0)
        RaiseGifError(TGifError::ValueOutOfRange);
    if (!WithinPictureLimit(stripWidth, screenHeight, MaxPagePicturePixels))
        RaiseGifError(TGifError::ValueOutOfRange);

    TGifStrip strip;
    strip.Bitmap = QImage(int(stripWidth), screenHeight, QImage::Format_RGB32);
    if (strip.Bitmap.isNull())
        throw EOutOfMemory("Out of memory");
    strip.Bitmap.fill(qRgb(0, 0, 0));
    // Masking applies to the whole strip: one transparent frame makes every column carry a mask.
    const bool masked = gif.AnyTransparent();
    // One byte per pixel while composing; packed to one bit at the end.
    std::vector<uint8_t> mask(masked ? size_t(stripWidth) * size_t(screenHeight) : 0, 0);

    for (size_t i = 0; i < gif.Images.size(); ++i) {
        const TGifImageDescriptor& image = gif.Images[i];
        const TGifColorTable& table = gif.ColorTableOf(image);
        const int transparent = image.TransparentIndex();
        const int columnX = int(i) * screenWidth;
        for (int y = 0; y < image.ClipHeight; ++y) {
            const int stripY = image.Top + y;
            QRgb* line = reinterpret_cast<QRgb*>(strip.Bitmap.scanLine(stripY));
            const uint8_t* pixels = image.Pixels.data() + size_t(y) * size_t(image.ClipWidth);
            for (int x = 0; x < image.ClipWidth; ++x) {
                const int stripX = columnX + image.Left + x;
                const size_t maskAt = size_t(stripY) * size_t(stripWidth) + size_t(stripX);
                // transparent is -1 for a frame without one, so then every pixel byte is drawn.
                if (pixels[x] != transparent) {
                    line[stripX] = table.Colors[pixels[x]];
                    if (masked)
                        mask[maskAt] = 0;
                } else if (i == 0) {
                    // Transparent pixels of the first frame become black and masked. In later
                    // frames they are skipped and keep what the copy from the previous column put
                    // there.
                    line[stripX] = qRgb(0, 0, 0);
                    mask[maskAt] = 1;
                }
            }
        }
        // The last column has no successor to copy into.
        if (i + 1 == gif.Images.size())
            break;
        const size_t columnBytes = size_t(screenWidth) * sizeof(QRgb);
        for (int y = 0; y < screenHeight; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(strip.Bitmap.scanLine(y));
            // Copies the whole column, pixels and mask alike, as the base for frame i + 1.
            std::memcpy(line + columnX + screenWidth, line + columnX, columnBytes);
            if (masked) {
                uint8_t* maskLine = mask.data() + size_t(y) * size_t(stripWidth);
                std::memcpy(maskLine + columnX + screenWidth, maskLine + columnX, size_t(screenWidth));
            }
        }
        // Disposal to background shows what lies behind the image there.
        if (image.Disposal() == 2 && masked) {
            for (int y = 0; y < image.ClipHeight; ++y) {
                uint8_t* maskLine = mask.data() + size_t(image.Top + y) * size_t(stripWidth);
                std::memset(maskLine + columnX + screenWidth + image.Left, 1, size_t(image.ClipWidth));
            }
        }
    }

    if (masked) {
        strip.Mask = NewMask(int(stripWidth), screenHeight);
        if (strip.Mask.isNull())
            throw EOutOfMemory("Out of memory");
        for (int y = 0; y < screenHeight; ++y) {
            const uint8_t* maskLine = mask.data() + size_t(y) * size_t(stripWidth);
            uchar* bits = strip.Mask.scanLine(y); // index 1 (white) is transparent
            // Bits are packed most significant first: x = 10 sets bit 0x20 of byte 1.
            for (int x = 0; x < int(stripWidth); ++x)
                if (maskLine[x] != 0)
                    bits[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return strip;
}

} // namespace morvel::htmlview

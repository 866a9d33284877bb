/*
 * Creates and edits one-bit masks and applies them as alpha. Each reader and writer asks
 * WhiteIndex which palette index is white, so masks whose colour table is reversed still read
 * correctly.
 */
#include "htmlview/images/mono_mask.h"

namespace morvel::htmlview {

namespace {

// Which pixel index of a one-bit picture is white.
int WhiteIndex(const QImage& mask)
{
    // With fewer than two colours, index 1 is assumed to be white.
    if (mask.colorCount() >= 2)
        return qGray(mask.color(1)) >= qGray(mask.color(0)) ? 1 : 0;
    return 1;
}

} // namespace

QImage NewMask(int width, int height)
{
    QImage mask(width, height, QImage::Format_Mono);
    if (mask.isNull())
        return mask;
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Index 0 is black in the table just set, so every pixel starts opaque.
    mask.fill(0);
    return mask;
}

bool IsMaskTransparent(const QImage& mask, int x, int y)
{
    if (mask.format() == QImage::Format_Mono) {
        const uchar* line = mask.constScanLine(y);
        // Format_Mono stores the leftmost pixel in the high bit, so x = 10 reads byte 1 with mask
        // 0x20.
        const int bit = line[x >> 3] >> (7 - (x & 7)) & 1;
        return bit == WhiteIndex(mask);
    }
    // A mask in any other format counts as transparent where its grey value exceeds 127.
    return qGray(mask.pixel(x, y)) > 127;
}

void SetMaskTransparent(QImage& mask, int x, int y)
{
    uchar* line = mask.scanLine(y);
    const uchar bit = uchar(0x80 >> (x & 7));
    if (WhiteIndex(mask) == 1)
        line[x >> 3] |= bit;
    else
        line[x >> 3] &= uchar(~bit);
}

QImage MaskedToAlpha(const QImage& image, const QImage& mask)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const QImage bits = mask.format() == QImage::Format_Mono ? mask : mask.convertToFormat(QImage::Format_Mono);
    if (bits.isNull())
        return result;
    const int white = WhiteIndex(bits);
    // Only the overlap of the two sizes is masked, and pixels outside it keep their colour.
    const int width = std::min(result.width(), bits.width());
    const int height = std::min(result.height(), bits.height());
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const uchar* maskLine = bits.constScanLine(y);
        for (int x = 0; x < width; ++x)
            if ((maskLine[x >> 3] >> (7 - (x & 7)) & 1) == white)
                line[x] = 0;
    }
    return result;
}

} // namespace morvel::htmlview

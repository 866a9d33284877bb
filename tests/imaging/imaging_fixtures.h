#pragma once
// Small deterministic pictures shared by the resampling and colour reduction
// tests.

#include <QColor>
#include <QImage>
#include <cstdint>

namespace morvel::test {

// Pseudo-random 24-bit picture (blue, green, red bytes), the same every run.
inline QImage NoisePicture(int width, int height, uint32_t seed = 1, QImage::Format format = QImage::Format_BGR888)
{
    QImage image(width, height, format);
    uint32_t state = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(int(state >> 24), int((state >> 16) & 0xFF), int((state >> 8) & 0xFF)));
        }
    return image;
}

inline QImage FilledPicture(int width, int height, QRgb color, QImage::Format format = QImage::Format_BGR888)
{
    QImage image(width, height, format);
    image.fill(QColor::fromRgb(color));
    return image;
}

} // namespace morvel::test

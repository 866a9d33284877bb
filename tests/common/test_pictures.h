#pragma once
// Pictures for the readers: photos as cameras write them (a JPEG that Qt
// encodes, with an Exif block whose orientation tag says how the picture
// must be turned to stand upright), and small files whose header claims
// more pixels than the shared limit, and progressive JPEGs of any number of
// scans.

#include "crypto/jpeg_scans.h"
#include "tests/common/exif_orientation.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace morvel::testing {

// Four quadrants of clearly different colours on 16-pixel blocks, so that
// each of the eight turns and mirrors puts a different colour in a corner
// even after JPEG's chroma subsampling.
inline QImage QuadrantPicture()
{
    QImage picture(64, 32, QImage::Format_RGB32);
    const std::array<QRgb, 4> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colours[(y < 16 ? 0 : 2) + (x < 32 ? 0 : 1)]);
    return picture;
}

// Picture as a JPEG (progressive or not) with an APP1 Exif block right
// after the start-of-image marker.
inline QByteArray JpegWithOrientation(const QImage& picture, int orientation, bool progressive = false)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    const QByteArray exif = ExifOrientation(orientation);
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(exif.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    return jpeg.insert(2, segment);
}

// Picture as a progressive JPEG: a few scans, each over the whole picture.
inline QByteArray ProgressiveJpeg(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(picture);
    return bytes;
}

// The corners of a picture after each orientation, as the user must see
// them: top-left, top-right, bottom-left, bottom-right of QuadrantPicture.
struct TOrientationCase {
    int Orientation;
    bool Turned;                // width and height swap
    std::array<int, 4> Corners; // indexes into QuadrantPicture's quadrants
};

inline constexpr std::array<TOrientationCase, 8> kOrientationCases{{
    {1, false, {0, 1, 2, 3}},
    {2, false, {1, 0, 3, 2}}, // mirrored left to right
    {3, false, {3, 2, 1, 0}}, // half a turn
    {4, false, {2, 3, 0, 1}}, // mirrored top to bottom
    {5, true, {0, 2, 1, 3}},  // mirrored about the main diagonal
    {6, true, {2, 0, 3, 1}},  // a quarter turn clockwise
    {7, true, {3, 1, 2, 0}},  // mirrored about the other diagonal
    {8, true, {1, 3, 0, 2}},  // a quarter turn counter-clockwise
}};

inline QRgb QuadrantColour(int quadrant)
{
    return QuadrantPicture().pixel(quadrant % 2 == 0 ? 8 : 56, quadrant < 2 ? 8 : 24);
}

// Whether two colours agree within what JPEG changes.
inline bool NearColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
           std::abs(qBlue(a) - qBlue(b)) < 48;
}

// The colour 8 pixels in from each corner of Image (top-left, top-right,
// bottom-left, bottom-right).
inline std::array<QRgb, 4> CornerColours(const QImage& image)
{
    const int right = image.width() - 9;
    const int bottom = image.height() - 9;
    return {image.pixel(8, 8), image.pixel(right, 8), image.pixel(8, bottom), image.pixel(right, bottom)};
}

namespace detail {

inline QByteArray Encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

inline void PutBigEndian(QByteArray& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

inline uint32_t Crc32(const char* data, int size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= uint8_t(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace detail

// A small PNG ("png") or BMP ("bmp"), or a JPEG ("jpeg", sides below
// 65536), whose header claims Width x Height pixels of the kind Pixels are
// written as (one bit by default); its pixel data stays that of a 1 x 1
// picture.
inline QByteArray PictureClaimingSize(const char* format, int width, int height,
                                      QImage::Format pixels = QImage::Format_Mono)
{
    QImage tiny(1, 1, pixels);
    tiny.fill(0);
    QByteArray bytes = detail::Encoded(tiny, format);
    if (QByteArray(format) == "jpeg") {
        // The frame header: length, precision, then height and width.
        const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
        bytes[frame + 5] = char(height >> 8);
        bytes[frame + 6] = char(height);
        bytes[frame + 7] = char(width >> 8);
        bytes[frame + 8] = char(width);
    } else if (QByteArray(format) == "png") {
        // IHDR is the first chunk: its data at 16, its CRC (type and data) at 29.
        detail::PutBigEndian(bytes, 16, uint32_t(width));
        detail::PutBigEndian(bytes, 20, uint32_t(height));
        detail::PutBigEndian(bytes, 29, detail::Crc32(bytes.constData() + 12, 17));
    } else {
        for (int i = 0; i < 4; ++i) {
            bytes[18 + i] = char(uint32_t(width) >> (8 * i));
            bytes[22 + i] = char(uint32_t(height) >> (8 * i));
        }
    }
    return bytes;
}

// A progressive JPEG of a 16 x 16 picture whose frame header claims Width x
// Height pixels (sides below 65536), with Orientation's tag (0: none): a few
// hundred bytes whose decoder would keep the coefficients of the whole
// claimed picture.
inline QByteArray ProgressiveJpegClaimingSize(int width, int height, int orientation = 0)
{
    QImage tiny(16, 16, QImage::Format_RGB32);
    tiny.fill(qRgb(100, 150, 200));
    QByteArray bytes = ProgressiveJpeg(tiny);
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC2", 2));
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width);
    if (orientation == 0)
        return bytes;
    const QByteArray exif = ExifOrientation(orientation);
    const int length = int(exif.size()) + 2;
    return bytes.insert(2, QByteArray("\xFF\xE1", 2).append(char(length >> 8)).append(char(length)).append(exif));
}

// A 16 x 16 picture written as a progressive JPEG (several scans).
inline QByteArray ProgressiveJpeg()
{
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, 128));
    return ProgressiveJpeg(image);
}

inline int JpegScans(const QByteArray& jpeg)
{
    return CountJpegScans(std::string_view(jpeg.constData(), std::size_t(jpeg.size())));
}

// Jpeg with its last scan repeated until it holds Scans scans: each repeat
// refines the same coefficients again, so the picture still decodes. A
// decoder goes over the whole picture for each of them, and for a picture
// of one colour each takes a few bytes only.
inline QByteArray JpegWithScans(const QByteArray& jpeg, int scans)
{
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpeg.size() - 2; // the end-of-image marker
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    QByteArray result = jpeg.left(end);
    for (int n = JpegScans(jpeg); n < scans; ++n)
        result += scan;
    return result + jpeg.right(2);
}

} // namespace morvel::testing

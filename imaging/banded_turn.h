#pragma once
// A photo that its orientation tag turns by a quarter, read a band of rows at
// a time into the one picture shown: Qt's reader turns it through a second
// picture of its size, which a 200-megapixel photo cannot afford. Or, where
// its decoder would decode the whole file again for every band (a
// progressive JPEG), read whole and turned into a second picture whose rows
// are given back to the system as they are placed. Header only, as the
// limited reader that uses it.

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace morvel {

// The pixels of one band (256 MiB at 32 bits). A picture that one band holds
// whole is turned by Qt: its second copy is no bigger than a band.
inline constexpr int64_t kTurnBandPixels = int64_t(1) << 26;

// Reader over Stream held to Format: never a guess from the content.
inline void HoldToFormat(QImageReader& reader, QIODevice& stream, const char* format)
{
    reader.setDevice(&stream);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

// Whether a picture of Size that Turn turns is read in bands of BandPixels.
inline bool TurnsInBands(QImageIOHandler::Transformations turn, QSize size, int64_t bandPixels)
{
    return (turn & QImageIOHandler::TransformationRotate90) && !size.isEmpty() &&
           int64_t(size.width()) * size.height() > bandPixels;
}

namespace detail {

// Band's rows, from row Top of the picture as stored, where Qt's turn puts
// them: mirrored and flipped as Mirror and Flip say, then a quarter clockwise.
template <typename Pixel>
void placeTurned(const QImage& band, int top, QImage& turned, bool mirror, bool flip)
{
    constexpr int kTile = 64; // a square at a time keeps the rows read and written cached
    const int width = band.width();
    uchar* const bits = turned.bits();
    const qsizetype stride = turned.bytesPerLine();
    for (int y0 = 0; y0 < band.height(); y0 += kTile)
        for (int x0 = 0; x0 < width; x0 += kTile)
            for (int y = y0; y < std::min(y0 + kTile, band.height()); ++y) {
                const auto* row = reinterpret_cast<const Pixel*>(band.constScanLine(y));
                const int column = flip ? top + y : turned.width() - 1 - top - y;
                for (int x = x0; x < std::min(x0 + kTile, width); ++x)
                    reinterpret_cast<Pixel*>(bits + (mirror ? width - 1 - x : x) * stride)[column] = row[x];
            }
}

// Band placed into Turned by the size of its pixels; false for a size no
// turn takes.
inline bool placeTurnedPixels(const QImage& band, int top, QImage& turned, bool mirror, bool flip)
{
    switch (band.depth()) {
    case 8:
        placeTurned<quint8>(band, top, turned, mirror, flip);
        return true;
    case 16:
        placeTurned<quint16>(band, top, turned, mirror, flip);
        return true;
    case 32:
        placeTurned<quint32>(band, top, turned, mirror, flip);
        return true;
    case 64:
        placeTurned<quint64>(band, top, turned, mirror, flip);
        return true;
    default:
        return false;
    }
}

inline QString unturnedDepth(int depth)
{
    return QStringLiteral("Pictures of %1 bits a pixel are not turned").arg(depth);
}

inline QString noRoomToTurn(QSize size)
{
    return QStringLiteral("Not enough memory for a picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
}

} // namespace detail

// The picture of Size (as stored) in Stream from Start, turned as Turn says
// (a quarter turn among its parts): one band of BandPixels at a time, each
// band from a reader of its own. Null when a band does not read or memory
// cannot hold the picture; Error then says why.
inline QImage ReadTurnedInBands(QIODevice& stream, qint64 start, const char* format, QSize size,
                                QImageIOHandler::Transformations turn, int64_t bandPixels, QString* error)
{
    const int bandRows = int(std::clamp<int64_t>(bandPixels / size.width(), 1, size.height()));
    const bool mirror = turn & QImageIOHandler::TransformationMirror;
    const bool flip = turn & QImageIOHandler::TransformationFlip;
    QImage turned;
    for (int top = 0; top < size.height(); top += bandRows) {
        QImageReader reader;
        if (!stream.seek(start))
            return {};
        HoldToFormat(reader, stream, format);
        reader.setClipRect(QRect(0, top, size.width(), std::min(bandRows, size.height() - top)));
        const QImage band = reader.read();
        if (band.isNull() || band.width() != size.width() || (!turned.isNull() && band.format() != turned.format())) {
            if (error)
                *error = reader.errorString();
            return {};
        }
        if (turned.isNull()) {
            turned = QImage(size.transposed(), band.format());
            if (turned.isNull()) {
                if (error)
                    *error = detail::noRoomToTurn(size);
                return {};
            }
            turned.setColorSpace(band.colorSpace());
            turned.setColorTable(band.colorTable());
        }
        if (!detail::placeTurnedPixels(band, top, turned, mirror, flip)) {
            if (error)
                *error = detail::unturnedDepth(band.depth());
            return {};
        }
    }
    return turned;
}

// Picture (read whole, and its only holder) turned as Turn says (a quarter
// turn among its parts) into a second picture, a few rows at a time: the
// pages of the rows placed go back to the system at once, so that the two
// pictures together take little more than one. Null when memory cannot hold
// the second picture; Error then says why.
inline QImage TurnReleasingRows(QImage picture, QImageIOHandler::Transformations turn, QString* error)
{
    const QSize size = picture.size();
    QImage turned(size.transposed(), picture.format());
    if (turned.isNull()) {
        if (error)
            *error = detail::noRoomToTurn(size);
        return {};
    }
    turned.setColorSpace(picture.colorSpace());
    turned.setColorTable(picture.colorTable());
    const bool mirror = turn & QImageIOHandler::TransformationMirror;
    const bool flip = turn & QImageIOHandler::TransformationFlip;
    // A page of each turned row a band: no more of the second picture is
    // taken than of the first given back.
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const int bandRows = std::max(1, int(page / uintptr_t(std::max(1, picture.depth() / 8))));
    uchar* const bits = picture.bits(); // its only holder: no copy
    const qsizetype stride = picture.bytesPerLine();
    uintptr_t released = (uintptr_t(bits) + page - 1) / page * page;
    for (int top = 0; top < size.height(); top += bandRows) {
        const int rows = std::min(bandRows, size.height() - top);
        const QImage band(static_cast<const uchar*>(bits + top * stride), size.width(), rows, stride, picture.format());
        if (!detail::placeTurnedPixels(band, top, turned, mirror, flip)) {
            if (error)
                *error = detail::unturnedDepth(band.depth());
            return {};
        }
        // Only whole pages of the rows placed: the block's first and last
        // pages may hold what is not the picture's.
        const uintptr_t end = uintptr_t(bits + (top + rows) * stride) / page * page;
        if (end > released) {
            ::madvise(reinterpret_cast<void*>(released), end - released, MADV_DONTNEED);
            released = end;
        }
    }
    return turned;
}

} // namespace morvel

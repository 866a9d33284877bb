#pragma once
// Qt's image reader held to one format, to the shared pixel limit and (for
// JPEG) to a number of scans, with
// a camera's orientation tag applied so that a photo shows upright. Header
// only: the viewer's image loader shares it without linking the imaging
// library.

#include "imaging/banded_turn.h"
#include "imaging/jpeg_scans.h"
#include "imaging/picture_limits.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace morvel {

// What one picture's pixels may take as a reader makes them: the largest
// picture within the limit at 32 bits a pixel. Qt's readers refuse on their
// own what passes an allocation limit of theirs (far below this by default),
// which is set to it; a picture of wider pixels (16-bit PNG channels) past it
// is refused although within the pixel limit.
inline constexpr int64_t MaxPictureBytes = MaxPicturePixels * 4;
inline constexpr int kReaderAllocationMegabytes = int(MaxPictureBytes / (1024 * 1024));

// What reading one picture may take at once: its pixels, what its decoder
// holds beside them (a JPEG of more than one scan keeps the coefficients of
// the whole picture, which a file of a few hundred bytes can make a
// gigabyte), and the band a turned picture passes through. Room for a
// 200-megapixel photo in a progressive JPEG: 800 MB of pixels and 600 MB of
// coefficients.
inline constexpr int64_t MaxReadingBytes = MaxPictureBytes + MaxPictureBytes / 2;

// How a picture is read, and what that takes.
struct TReadingPlan {
    int bitsPerPixel = 32;    // as its reader makes them, at least the 32 shown
    int64_t pixelBytes = 0;   // of the whole picture at those bits
    int64_t decoderBytes = 0; // what the decoder holds beside them
    int64_t bandPixels = 0;   // of each band a turned picture is read in; 0: read whole
    // Read whole, then turned into a second picture as the first is given back.
    bool turnedAfterReading = false;

    int64_t BandBytes() const { return bandPixels * bitsPerPixel / 8; }
    // The 32-bit copy shown, made beside pixels wider than that.
    int64_t ShownCopyBytes() const { return bitsPerPixel > 32 ? pixelBytes * 32 / bitsPerPixel : 0; }
    // At the peak of the reading.
    int64_t Bytes() const { return pixelBytes + ShownCopyBytes() + decoderBytes + BandBytes(); }
    // What must find room beside the 32-bit picture shown, at once or in
    // turn: the wider pixels it is made from, and the decoder's memory and
    // a band, or the second picture of a turn after reading (held whole, if
    // not touched whole).
    int64_t BesideBytes() const
    {
        return (bitsPerPixel > 32 ? pixelBytes : 0) +
               std::max(decoderBytes + BandBytes(), turnedAfterReading ? pixelBytes : int64_t(0));
    }
    // Whether the reader may make the pixels at all (Qt's readers refuse
    // more), and the whole reading stays within its bound.
    bool WithinReaderLimit() const { return pixelBytes <= MaxPictureBytes; }
    bool WithinReadingLimit() const { return WithinReaderLimit() && Bytes() <= MaxReadingBytes; }
};

// The bitmap a BMP's information header claims (a height below 0: stored
// top down); invalid when Header is no such header.
inline QSize BmpHeaderSize(const QByteArray& header)
{
    if (header.size() < 26 || !header.startsWith("BM"))
        return {};
    const auto dword = [&header](int at) {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(uchar(header[at + i])) << (8 * i);
        return int32_t(value);
    };
    const int64_t height = dword(22);
    return {dword(18), int(std::min<int64_t>(height < 0 ? -height : height, INT32_MAX))};
}

// The size the header of Reader's picture claims, before any pixel is read
// (call it first): the reader's, or for a BMP that Qt's reader refuses by a
// limit of its own (and so gives no size) its header's. Invalid when the
// header says none.
inline QSize ClaimedImageSize(QImageReader& reader)
{
    const bool bmp = qstricmp(reader.format().constData(), "bmp") == 0;
    const QByteArray header = bmp && reader.device() ? reader.device()->peek(26) : QByteArray();
    const QSize size = reader.size();
    return size.isValid() || !bmp ? size : BmpHeaderSize(header);
}

// How the picture of Size that Reader claims (call it before reading) is
// read, its decoder holding DecoderBytes beside its pixels. A picture its
// tag turns by a quarter and bigger than TurnBandPixels is read in bands of
// that many pixels, each from the start of the file; one whose decoder
// holds the whole picture's coefficients would decode them for every band,
// so it is read whole and turned after.
inline TReadingPlan PlanReading(QImageReader& reader, QSize size, int64_t decoderBytes,
                                int64_t turnBandPixels = kTurnBandPixels)
{
    TReadingPlan plan;
    // A reader whose header did not read may answer any number for its format.
    if (const QImage::Format format = size.isValid() ? reader.imageFormat() : QImage::Format_Invalid;
        format > QImage::Format_Invalid && format < QImage::NImageFormats)
        plan.bitsPerPixel = std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
    plan.pixelBytes = int64_t(std::max(size.width(), 0)) * std::max(size.height(), 0) * plan.bitsPerPixel / 8;
    plan.decoderBytes = decoderBytes;
    if (TurnsInBands(reader.transformation(), size, turnBandPixels)) {
        plan.turnedAfterReading = decoderBytes > 0;
        plan.bandPixels = plan.turnedAfterReading ? 0 : turnBandPixels;
    }
    return plan;
}

// The picture in Stream as Format ("jpeg", "png", "bmp") reads it, never by
// guessing from the content. Null when it does not read, claims more
// pixels than Limit (checked before any pixel is allocated) or is
// a JPEG of more than kMaxJpegScans scans (counted before decoding), or
// when reading it would take more than MaxReadingBytes; Error then says why.
// A picture of more than TurnBandPixels that its tag turns by a quarter is
// turned a band of that many pixels at a time, or read once and turned after
// where its decoder keeps the coefficients of the whole picture.
inline QImage ReadLimitedImage(QIODevice& stream, const char* format, QString* error = nullptr,
                               int64_t limit = MaxPicturePixels, int64_t turnBandPixels = kTurnBandPixels)
{
    int64_t decoderBytes = 0;
    if (qstricmp(format, "jpeg") == 0 || qstricmp(format, "jpg") == 0) {
        const TJpegScanCounter markers = ReadJpegMarkers(stream);
        if (const int scans = markers.Scans(); scans > kMaxJpegScans) {
            if (error)
                *error = JpegScansPastLimit(scans);
            return {};
        }
        decoderBytes = JpegCoefficientBytes(markers.Frame(), markers.Scans());
    }
    // Process-wide in Qt: set at every read, always to the same value.
    QImageReader::setAllocationLimit(kReaderAllocationMegabytes);
    const qint64 start = stream.pos();
    QImageReader reader;
    HoldToFormat(reader, stream, format);
    const QSize size = ClaimedImageSize(reader);
    if (size.isValid() && !WithinPictureLimit(size.width(), size.height(), limit)) {
        if (error)
            *error = QStringLiteral("Picture of %1 x %2 pixels is larger than the limit of %3 pixels")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(limit);
        return {};
    }
    const TReadingPlan plan = PlanReading(reader, size, decoderBytes, turnBandPixels);
    if (size.isValid() && !plan.WithinReadingLimit()) {
        if (error)
            *error = QStringLiteral("Picture of %1 x %2 pixels would take %3 MB to read, more than the limit of %4 MB")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(plan.Bytes() >> 20)
                         .arg(MaxReadingBytes >> 20);
        return {};
    }
    // Qt turns by a quarter through a second copy: a big picture is turned band by band.
    if (plan.bandPixels > 0 && reader.supportsOption(QImageIOHandler::ClipRect) && !stream.isSequential())
        return ReadTurnedInBands(stream, start, format, size, reader.transformation(), plan.bandPixels, error);
    if (plan.turnedAfterReading) {
        const QImageIOHandler::Transformations turn = reader.transformation();
        reader.setAutoTransform(false);
        QImage whole = reader.read();
        if (whole.isNull()) {
            if (error)
                *error = reader.errorString();
            return {};
        }
        return TurnReleasingRows(std::move(whole), turn, error);
    }
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

} // namespace morvel

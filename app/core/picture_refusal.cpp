#include "app/core/picture_refusal.h"

#include "imaging/gif/gif_picture.h"
#include "imaging/gif/gif_sub_image.h"
#include "imaging/limited_image_reader.h"
#include "imaging/picture_limits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace morvel {

namespace {

// Qt's reader over the bytes where they lie, held to the format of a
// registry extension ("jpg", ".png"): never a guess from the content.
class THeaderReader {
public:
    THeaderReader(const SecureBuffer& bytes, const QString& extension)
    {
        buffer_.setData(
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        buffer_.open(QIODevice::ReadOnly);
        const QString format = extension.section(QLatin1Char('.'), -1).toLower();
        HoldToFormat(reader_, buffer_, format == QLatin1String("jpg") ? "jpeg" : format.toLatin1().constData());
    }

    QImageReader& Reader() { return reader_; }

private:
    QBuffer buffer_;
    QImageReader reader_;
};

TPictureRefusal refusalOf(TPictureRefusal::TKind kind, long long width, long long height)
{
    TPictureRefusal refusal;
    refusal.kind = kind;
    refusal.width = width;
    refusal.height = height;
    return refusal;
}

bool isGif(const QString& extension)
{
    return extension.endsWith(QLatin1String("gif"), Qt::CaseInsensitive);
}

bool isJpeg(const QString& extension)
{
    return extension.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive) ||
           extension.endsWith(QLatin1String("jpeg"), Qt::CaseInsensitive);
}

// What a GIF claims: its logical screen, or as far as its first frame
// reaches when that is further (a frame of gigapixels on a screen of one).
QSize gifExtent(const SecureBuffer& bytes)
{
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
    const auto word = [data](std::size_t at) { return int(data[at]) | int(data[at + 1]) << 8; };
    if (size < 13)
        return {};
    QSize extent(word(6), word(8));
    std::size_t at = 13;
    if (data[10] & 0x80)
        at += 3 * (std::size_t(1) << ((data[10] & 7) + 1));
    // Extensions come as sub-blocks up to an empty one.
    while (at < size && data[at] == '!') {
        at += 2;
        while (at < size && data[at] != 0)
            at += 1 + std::size_t(data[at]);
        ++at;
    }
    if (at + 9 <= size && data[at] == ',') {
        extent.setWidth(std::max(extent.width(), word(at + 1) + word(at + 5)));
        extent.setHeight(std::max(extent.height(), word(at + 3) + word(at + 7)));
    }
    return extent;
}

// How the picture of Size in Bytes is read: for a JPEG with what its decoder
// holds beside the pixels. A GIF is read by our own decoder, at 32 bits.
TReadingPlan readingPlan(const SecureBuffer& bytes, const QString& extension, QSize size)
{
    if (isGif(extension)) {
        TReadingPlan plan;
        plan.pixelBytes = std::int64_t(size.width()) * size.height() * 4;
        return plan;
    }
    std::int64_t decoderBytes = 0;
    if (isJpeg(extension)) {
        TJpegScanCounter markers;
        markers.Feed(reinterpret_cast<const char*>(bytes.data()), static_cast<std::ptrdiff_t>(bytes.size()));
        decoderBytes = JpegCoefficientBytes(markers.Frame(), markers.Scans());
    }
    THeaderReader header(bytes, extension);
    return PlanReading(header.Reader(), size, decoderBytes);
}

// Whether memory gives the reading of Plan all it takes: the pane's one
// 32-bit copy, and beside it what the decoder holds and the band a photo its
// tag turns is read through, or the second picture it is turned into.
bool memoryHolds(QSize size, const TReadingPlan& plan)
{
    const QImage picture(size, QImage::Format_RGB32);
    const std::int64_t beside = plan.BesideBytes();
    const std::unique_ptr<char[]> room(beside > 0 ? new (std::nothrow) char[std::size_t(beside)] : nullptr);
    return !picture.isNull() && (beside <= 0 || room);
}

// The refusal a picture of Size read by Plan earns; None when it fits.
TPictureRefusal refusalOfPlan(QSize size, const TReadingPlan& plan)
{
    if (!plan.WithinReaderLimit()) {
        TPictureRefusal refusal = refusalOf(TPictureRefusal::PastReader, size.width(), size.height());
        refusal.bytes = plan.pixelBytes;
        refusal.bitsPerPixel = plan.bitsPerPixel;
        return refusal;
    }
    if (!plan.WithinReadingLimit()) {
        TPictureRefusal refusal = refusalOf(TPictureRefusal::PastReading, size.width(), size.height());
        refusal.bytes = plan.Bytes();
        refusal.decoderBytes = plan.decoderBytes;
        return refusal;
    }
    if (!memoryHolds(size, plan))
        return refusalOf(TPictureRefusal::PastMemory, size.width(), size.height());
    return {};
}

} // namespace

QSize ClaimedPictureSize(const SecureBuffer& bytes, const QString& extension)
{
    if (isGif(extension))
        return gifExtent(bytes);
    THeaderReader header(bytes, extension);
    return ClaimedImageSize(header.Reader());
}

long long ClaimedReadingBytes(const SecureBuffer& bytes, const QString& extension)
{
    const QSize size = ClaimedPictureSize(bytes, extension);
    return !size.isValid() || size.isEmpty() ? 0 : readingPlan(bytes, extension, size).Bytes();
}

TPictureRefusal RefusalByClaimedSize(const SecureBuffer& bytes, const QString& extension)
{
    if (isJpeg(extension)) {
        // The reader refuses these before it looks at the size.
        TJpegScanCounter markers;
        markers.Feed(reinterpret_cast<const char*>(bytes.data()), static_cast<std::ptrdiff_t>(bytes.size()));
        if (markers.Scans() > kMaxJpegScans) {
            TPictureRefusal refusal;
            refusal.kind = TPictureRefusal::PastScans;
            refusal.scans = markers.Scans();
            return refusal;
        }
    }
    const QSize size = ClaimedPictureSize(bytes, extension);
    if (!size.isValid() || size.isEmpty())
        return {};
    if (!WithinPictureLimit(size.width(), size.height()))
        return refusalOf(TPictureRefusal::PastLimit, size.width(), size.height());
    return refusalOfPlan(size, readingPlan(bytes, extension, size));
}

TPictureRefusal GifRefusal(gifcodec::TGIFPicture& gif, int screensBeside)
{
    const QSize screen(gif.Width(), gif.Height());
    if (screen.isEmpty() || gif.Empty())
        return {};
    if (!WithinPictureLimit(screen.width(), screen.height()))
        return refusalOf(TPictureRefusal::PastLimit, screen.width(), screen.height());
    const gifcodec::TGIFSubImage& first = *gif.Images()[0];
    const std::int64_t screenBytes = std::int64_t(screen.width()) * screen.height() * 4;
    TReadingPlan plan;
    plan.pixelBytes = screenBytes;
    // The frames' indices, a byte a pixel; the first frame's own bitmap of
    // indices and its copy drawn from; the animation's pictures.
    plan.decoderBytes =
        gif.PixelCount() + std::int64_t(first.Width()) * first.Height() * 2 + screensBeside * screenBytes;
    TPictureRefusal refusal = refusalOfPlan(screen, plan);
    if (refusal.kind == TPictureRefusal::PastReading && screensBeside > 0)
        refusal.frames = gif.Images().Count();
    return refusal;
}

TPictureRefusal MemoryRefusal(long long width, long long height)
{
    return refusalOf(TPictureRefusal::PastMemory, width, height);
}

QString PictureRefusalText(const QString& name, const TPictureRefusal& refusal)
{
    const auto megabytes = [](long long bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); };
    const QString size = QStringLiteral("%1 is %2 \u00D7 %3 pixels, ").arg(name).arg(refusal.width).arg(refusal.height);
    switch (refusal.kind) {
    case TPictureRefusal::PastLimit:
        return size + QStringLiteral("more than the %1 megapixels a picture may have").arg(MaxPictureMegapixels);
    case TPictureRefusal::PastReader:
        return size + QStringLiteral("whose %1-bit pixels would take %2 MB, more than the %3 MB its reader may take")
                          .arg(refusal.bitsPerPixel)
                          .arg(megabytes(refusal.bytes), megabytes(MaxPictureBytes));
    case TPictureRefusal::PastReading:
        if (refusal.frames > 0)
            return size + QStringLiteral("an animation of %1 frames which would take %2 MB to show, more than the %3 "
                                         "MB reading a picture may take")
                              .arg(refusal.frames)
                              .arg(megabytes(refusal.bytes), megabytes(MaxReadingBytes));
        return size + QStringLiteral("which would take %1 MB to read (%2 MB of it the decoder's), more than the %3 MB "
                                     "reading a picture may take")
                          .arg(megabytes(refusal.bytes), megabytes(refusal.decoderBytes), megabytes(MaxReadingBytes));
    case TPictureRefusal::PastMemory:
        return size + QStringLiteral("more than memory can hold");
    case TPictureRefusal::PastScans:
        return QStringLiteral("%1 is not shown: %2").arg(name, JpegScansPastLimit(refusal.scans));
    case TPictureRefusal::NoThread:
        return QStringLiteral("%1 is not shown: %2").arg(name, refusal.reason);
    case TPictureRefusal::None:
        break;
    }
    return {};
}

} // namespace morvel

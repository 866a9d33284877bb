#include "app/core/picture_refusal.h"

#include "imaging/limited_image_reader.h"
#include "imaging/picture_limits.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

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

bool isGif(const QString& extension)
{
    return extension.endsWith(QLatin1String("gif"), Qt::CaseInsensitive);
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

// The bits a pixel takes as the reader makes it (16-bit PNG channels take
// 64); 32 where the header does not say.
int readerBitsPerPixel(const SecureBuffer& bytes, const QString& extension)
{
    if (isGif(extension))
        return 32;
    THeaderReader header(bytes, extension);
    const QImage::Format format = header.Reader().imageFormat();
    return format == QImage::Format_Invalid ? 32 : std::max(32, int(QImage::toPixelFormat(format).bitsPerPixel()));
}

// Whether the reader's pixels stay within what one picture may take, and
// memory gives the pane the one 32-bit copy it shows with a band beside it,
// through which a photo its tag turns is read (a smaller one is turned whole).
bool memoryHolds(QSize size, int bitsPerPixel)
{
    if (std::int64_t(size.width()) * size.height() * bitsPerPixel / 8 > MaxPictureBytes)
        return false;
    const QImage picture(size, QImage::Format_RGB32);
    const int bandRows = int(std::clamp<std::int64_t>(kTurnBandPixels / size.width(), 1, size.height()));
    return !picture.isNull() && !QImage(size.width(), bandRows, QImage::Format_RGB32).isNull();
}

} // namespace

QSize ClaimedPictureSize(const SecureBuffer& bytes, const QString& extension)
{
    if (isGif(extension))
        return gifExtent(bytes);
    THeaderReader header(bytes, extension);
    return ClaimedImageSize(header.Reader());
}

TPictureRefusal RefusalByClaimedSize(const SecureBuffer& bytes, const QString& extension)
{
    const QSize size = ClaimedPictureSize(bytes, extension);
    if (!size.isValid() || size.isEmpty())
        return {};
    if (!WithinPictureLimit(size.width(), size.height()))
        return {TPictureRefusal::PastLimit, size.width(), size.height()};
    if (!memoryHolds(size, readerBitsPerPixel(bytes, extension)))
        return MemoryRefusal(size.width(), size.height());
    return {};
}

TPictureRefusal MemoryRefusal(long long width, long long height)
{
    return {TPictureRefusal::PastMemory, width, height};
}

QString PictureRefusalText(const QString& name, const TPictureRefusal& refusal)
{
    const QString size = QStringLiteral("%1 is %2 \u00D7 %3 pixels, ").arg(name).arg(refusal.width).arg(refusal.height);
    if (refusal.kind == TPictureRefusal::PastLimit)
        return size + QStringLiteral("more than the %1 megapixels a picture may have").arg(MaxPictureMegapixels);
    if (refusal.kind == TPictureRefusal::PastMemory)
        return size + QStringLiteral("more than memory can hold");
    return {};
}

} // namespace morvel

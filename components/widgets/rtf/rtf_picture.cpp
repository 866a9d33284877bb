#include "components/widgets/rtf/rtf_picture.h"

#include "crypto/jpeg_scans.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <string_view>

namespace morvel {

QImage DecodeRtfPicture(const QByteArray& data, RtfPictureType type, std::int64_t maxPixels)
{
    const char* format = type == RtfPictureType::Png ? "png" : type == RtfPictureType::Jpeg ? "jpeg" : nullptr;
    if (format == nullptr || data.isEmpty())
        return {};
    // A progressive JPEG is decoded scan by scan: past the limit it would
    // hold the window for minutes.
    if (type == RtfPictureType::Jpeg &&
        CountJpegScans(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))) > kMaxJpegScans)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // A few bytes of header can claim any size: check it before decoding.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || static_cast<std::int64_t>(size.width()) * size.height() > maxPixels)
        return {};
    constexpr std::int64_t kBytesPerPixel = 8; // the widest format a reader may pick
    constexpr std::int64_t kMegabyte = 1024 * 1024;
    const std::int64_t megabytes = maxPixels * kBytesPerPixel / kMegabyte + 1;
    reader.setAllocationLimit(static_cast<int>(std::min<std::int64_t>(megabytes, 1 << 20)));
    QImage image;
    if (!reader.read(&image) || static_cast<std::int64_t>(image.width()) * image.height() > maxPixels)
        return {};
    return image;
}

} // namespace morvel

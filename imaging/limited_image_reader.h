#pragma once
// Qt's image reader held to one format, to the shared pixel limit and (for
// JPEG) to a number of scans, with
// a camera's orientation tag applied so that a photo shows upright. Header
// only: the viewer's image loader shares it without linking the imaging
// library.

#include "imaging/jpeg_scans.h"
#include "imaging/picture_limits.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QString>

namespace morvel {

// The picture in Stream as Format ("jpeg", "png", "bmp") reads it, never by
// guessing from the content. Null when it does not read, claims more
// pixels than MaxPicturePixels (checked before any pixel is allocated) or is
// a JPEG of more than kMaxJpegScans scans (counted before decoding); Error
// then says why.
inline QImage ReadLimitedImage(QIODevice& stream, const char* format, QString* error = nullptr)
{
    if (qstricmp(format, "jpeg") == 0 || qstricmp(format, "jpg") == 0) {
        if (const int scans = CountJpegScans(stream); scans > kMaxJpegScans) {
            if (error)
                *error = QStringLiteral("JPEG picture of %1 scans is past the limit of %2 scans")
                             .arg(scans)
                             .arg(kMaxJpegScans);
            return {};
        }
    }
    QImageReader reader(&stream, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !WithinPictureLimit(size.width(), size.height())) {
        if (error)
            *error = QStringLiteral("Picture of %1 x %2 pixels is larger than the limit of %3 pixels")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(MaxPicturePixels);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

} // namespace morvel

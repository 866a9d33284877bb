#pragma once
// The scan count of a JPEG read from a stream. Header only, as the reader
// that uses it; the count itself is shared with every reader of pictures.

#include "crypto/jpeg_scans.h"

#include <QBuffer>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstring>
#include <string_view>

namespace morvel {

// The markers of the JPEG in Stream from its position on, which it keeps:
// none for a stream that cannot go back.
inline TJpegScanCounter ReadJpegMarkers(QIODevice& stream)
{
    const qint64 start = stream.pos();
    TJpegScanCounter counter;
    if (const auto* buffer = qobject_cast<const QBuffer*>(&stream)) {
        // The bytes in place: no copy of a picture that may be secret.
        const QByteArray& bytes = buffer->data();
        counter.Feed(bytes.constData() + start, static_cast<std::ptrdiff_t>(bytes.size() - start));
        return counter;
    }
    if (stream.isSequential())
        return counter;
    std::array<char, 65536> piece;
    for (qint64 got; (got = stream.read(piece.data(), piece.size())) > 0;)
        counter.Feed(piece.data(), got);
    std::memset(piece.data(), 0, piece.size());
    stream.seek(start);
    return counter;
}

// Why a JPEG of Scans scans (past kMaxJpegScans) is not read: the reader's
// words, which the user sees as well.
inline QString JpegScansPastLimit(int scans)
{
    return QStringLiteral("JPEG picture of %1 scans is past the limit of %2 scans").arg(scans).arg(kMaxJpegScans);
}

// The scans of the JPEG in Stream from its position on, which it keeps; 0
// for a stream that cannot go back.
inline int CountJpegScans(QIODevice& stream)
{
    return ReadJpegMarkers(stream).Scans();
}

} // namespace morvel

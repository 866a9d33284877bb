#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

namespace morvel {

enum class RtfPictureType : std::uint8_t { None, Png, Jpeg, Other };

// Decodes the data of a \pict group. A picture whose stored size is unknown
// or holds more than maxPixels gives a null image before anything is
// allocated for it, as does a JPEG of more than kMaxJpegScans scans and
// data that does not decode.
QImage DecodeRtfPicture(const QByteArray& data, RtfPictureType type, std::int64_t maxPixels);

} // namespace morvel

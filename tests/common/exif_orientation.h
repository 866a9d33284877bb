#pragma once
// The body of the APP1 block in which a camera says how its photo must be
// turned to stand upright: an Exif header and a big-endian TIFF header with
// one IFD entry, the orientation (1 to 8), a SHORT.

#include <QByteArray>

namespace morvel::testing {

inline QByteArray ExifOrientation(int orientation)
{
    const char tiff[] = {'E',  'x',
                         'i',  'f',
                         0,    0, // Exif header
                         'M',  'M',
                         0,    42,
                         0,    0,
                         0,    8, // TIFF header, IFD at 8
                         0,    1, // one entry
                         0x01, 0x12,
                         0,    3,
                         0,    0,
                         0,    1, // orientation, SHORT, 1 value
                         0,    char(orientation),
                         0,    0, // the value, padded
                         0,    0,
                         0,    0}; // no next IFD
    return QByteArray(tiff, sizeof tiff);
}

} // namespace morvel::testing

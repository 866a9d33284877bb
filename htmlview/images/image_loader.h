// Loading of BMP, JPEG, PNG and GIF pictures for the viewer, with transparency
// masks and the conversion for the screen. Loaders never throw: every
// failure is a null picture.
#pragma once

#include "htmlview/images/memory_stream.h"
#include "htmlview/images/transparency.h"
#include "htmlview/base/viewer_color.h"
#include "htmlview/images/viewer_screen.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <string>

namespace morvel::htmlview {

// A mask of the bitmap's size in which the pixels of the transparent colour
// (the given one, or the bottom-left pixel's) are set; null on failure.
QImage MakeMask(const QImage& bitmap, bool useGivenColor, TColor color);

// Palette screens reduce pictures to their palette; true-colour screens
// keep pictures of 15 bits or more and widen the others to 32 bits. When
// memory runs out the unused cache entries are freed and EOutOfMemory
// raised.
QImage ConvertForScreen(const QImage& bitmap, const TScreenInfo& screen);

// A BMP, JPEG (FF D8 FF) or PNG file in memory; null for no stream, no
// memory, 19 bytes or fewer, or another format. A JPEG or PNG sets
// transparent to none (a PNG's own alpha channel shows through); with
// trLLCorner the mask comes from the bottom-left pixel. Photos stand as
// their orientation tag says; pictures past the shared pixel limit are null.
QImage LoadImageFromStream(const TMemoryStream* stream, int& transparent, QImage& mask, const TScreenInfo& screen);
QImage LoadImageFromStream(const TMemoryStream* stream, int& transparent, QImage& mask);

// A BMP, GIF (its first frame; a single-frame GIF is not converted), JPEG or
// PNG file; null for other formats.
QImage LoadImageFromFile(const QString& fileName, bool convert, const TScreenInfo& screen);
QImage LoadImageFromFile(const QString& fileName, bool convert);

// The document's file loader when no host supplies images: finds GIF89 and
// PNG transparency from the file itself and makes the mask.
QImage LoadImageFile(const QString& fileName, int& transparent, QImage& mask, const TScreenInfo& screen);
QImage LoadImageFile(const QString& fileName, int& transparent, QImage& mask);
// The same for a file already read; extension in lower case, without the dot.
QImage LoadImageFileBytes(const QByteArray& bytes, const std::string& extension, int& transparent, QImage& mask,
                          const TScreenInfo& screen);
QImage LoadImageFileBytes(const QByteArray& bytes, const std::string& extension, int& transparent, QImage& mask);

// A regular file read by the bytes of its name (a name that is no valid
// text does not survive a QString); nothing when it cannot be read.
std::optional<QByteArray> ReadNamedFile(const std::string& name);

} // namespace morvel::htmlview

// Recognition of image files by their first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvel::htmlview {

enum TImageFormat { ifUnknown = 0, ifBmp = 1, ifGif87 = 2, ifGif89 = 3, ifPng = 4, ifJpeg = 5 };

// "GIF8" then "9" GIF89, "GIF8" otherwise GIF87, "BM" BMP, 89 50 4E 47 PNG,
// FF D8 FF JPEG (whatever marker follows); anything else unknown.
TImageFormat SniffImageFormat(const uint8_t* data, size_t size);

} // namespace morvel::htmlview

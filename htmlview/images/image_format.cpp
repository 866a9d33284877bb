#include "htmlview/images/image_format.h"

#include <cstring>

namespace morvel::htmlview {

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

} // namespace

TImageFormat SniffImageFormat(const uint8_t* data, size_t size)
{
    if (data == nullptr)
        return ifUnknown;
    if (StartsWith(data, size, "GIF8", 4))
        return size > 4 && data[4] == '9' ? ifGif89 : ifGif87;
    if (StartsWith(data, size, "BM", 2))
        return ifBmp;
    if (StartsWith(data, size, "\x89PNG", 4))
        return ifPng;
    // Every JPEG starts with the start-of-image marker and the FF of its
    // next marker, whichever that is (JFIF E0, Exif E1, Adobe EE, a table).
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3))
        return ifJpeg;
    return ifUnknown;
}

} // namespace morvel::htmlview

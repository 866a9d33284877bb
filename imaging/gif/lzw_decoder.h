#pragma once
// Decoder of a frame's image data: the minimum code size byte followed by
// LZW codes in data sub-blocks.

#include "imaging/gif/gif_errors.h"

#include <QIODevice>
#include <cstdint>
#include <functional>

namespace morvel::gifcodec {

class TLZWDecoder {
public:
    using WarningHandler = std::function<void(GIFMessage)>;

    // Decodes into pixels (width x height, one index a byte, rows top to
    // bottom), which the caller has filled beforehand; pixels the data does
    // not reach keep that fill. The stream is left after the data's
    // zero-length terminator (or at its end).
    static void Decode(QIODevice& stream, uint8_t* pixels, int width, int height, bool interlaced,
                       const WarningHandler& warn);
};

} // namespace morvel::gifcodec

// Errors of the viewer's GIF decoder: "TGif: %s" over a table of texts.
#pragma once

#include "htmlview/images/viewer_errors.h"

#include <cstdint>
#include <string>

namespace morvel::htmlview {

enum class TGifError : uint8_t {
    None = 0,
    InvalidSignature = 1,
    NoColorTable = 2,
    UnknownGraphicsExtension = 3,
    UnknownOperationCode = 4,
    InvalidExtensionBlockSize = 5,
    UnknownExtension = 6,
    InvalidExtensionTerminator = 7,
    InvalidIntegerSize = 8,
    NoTerminator = 9,
    ExtensionOutOfOrder = 10,
    InvalidDescriptorIndex = 11,
    InvalidLzwCodeSize = 12,
    InvalidLzwData = 13,
    LzwOverflow = 14,
    ValueOutOfRange = 15,
    NilPointer = 16,
    InvalidColorTableSize = 17,
    NoImageDescription = 18,
    InvalidBitmapImage = 19,
    InvalidColorTableIndex = 20,
    InvalidInterlacePass = 21,
    InvalidBitmap = 22,
    TooManyColors = 23,
    UnexpectedEndOfFile = 24,
    NextMessage = 25,
};

const char* GifErrorText(TGifError error);

class EGifError : public EInvalidGraphicOperation {
public:
    EGifError(TGifError error, const std::string& text);
    TGifError Error() const { return error_; }

private:
    TGifError error_;
};

[[noreturn]] void RaiseGifError(TGifError error);
// An unknown extension label, as "unknown extension: " and four hex digits.
[[noreturn]] void RaiseUnknownExtension(uint8_t label);

} // namespace morvel::htmlview

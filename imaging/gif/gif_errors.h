#pragma once
// Messages of the GIF codec's errors and warnings: one enum, one table.
// Errors are the codec's GIFException carrying the message text.

#include "imaging/gif_stream_helpers.h"

namespace morvel::gifcodec {

enum class GIFMessage {
    InvalidSignature,
    PrematureEnd,
    UnknownExtension,
    InvalidExtensionIntroducer,
    ExtensionLabelMismatch,
    UnsupportedAppBlockSize,
    InvalidData,
    UnsupportedVersion,
    ColorTableOverflow,
    InvalidColorIndex,
    ColorTableEmpty,
    UnknownBlockType,
    ExceedsScreen,
    InvalidTrailer,
    InvalidPixelCoordinates,
    ImageEmpty,
    WidthTooSmall,
    HeightTooSmall,
    CircularTableEntry,
    BitBufferUnderrun,
    ColorNotInTable,
    InvalidStreamOperation,
    UnsupportedObjectType,
    NoColorTable,
    ClipboardFailed,
    InvalidDimensions,
};

const char* GIFMessageText(GIFMessage message);

[[noreturn]] void RaiseGIFError(GIFMessage message);

// Severity passed with every warning to OnGIFWarning.
constexpr int kGIFWarningSeverity = 1;

} // namespace morvel::gifcodec

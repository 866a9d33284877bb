/*
 * Maps each GIFMessage to fixed English text by its enum value, and throws GIFException carrying
 * that text. The table must follow the enum's order. The static_assert only checks that the two
 * counts agree, so a new message needs its text at the matching position.
 */
#include "imaging/gif/gif_errors.h"

#include <array>

namespace morvel::gifcodec {

namespace {

// clang-format off
constexpr std::array kMessages = {
    "Invalid GIF signature",
    "Premature end of data",
    "Unknown extension type",
    "Invalid extension introducer",
    "Internal error: Extension Instance does not match Extension Label",
    "Unsupported Application Extension block size",
    "Invalid GIF data",
    "Unsupported GIF version",
    "Color table overflow",
    "Invalid color index",
    "Color table is empty",
    "Unknown GIF block type",
    "Image exceeds Logical Screen size",
    "Invalid Image trailer",
    "Invalid pixel coordinates",
    "Image is empty",
    "Image width too small for contained frames",
    "Image height too small for contained frames",
    "Circular decoder table entry",
    "Decoder bit buffer under-run",
    "Color not in color table",
    "Invalid stream operation",
    "Object type not supported for operation",
    "No global or local color table defined",
    "Failed to store GIF on clipboard",
    "Invalid image dimensions",
};
// clang-format on
static_assert(kMessages.size() == static_cast<size_t>(GIFMessage::InvalidDimensions) + 1);

} // namespace

const char* GIFMessageText(GIFMessage message)
{
    return kMessages[static_cast<size_t>(message)];
}

void RaiseGIFError(GIFMessage message)
{
    // The text is a string literal with static storage, so the pointer stays valid after the
    // throw.
    throw GIFException(GIFMessageText(message));
}

} // namespace morvel::gifcodec

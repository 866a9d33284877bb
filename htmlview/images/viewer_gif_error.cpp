/*
 * Keeps the texts of the GIF decoder's error codes and throws them as EGifError, which keeps the
 * code and prefixes the text with "TGif: ". The table has one entry for each TGifError value from
 * 0 to 25, in enum order, so a code is its own index. Unknown extensions get their own text with
 * the label in hex.
 */
#include "htmlview/images/viewer_gif_error.h"

#include <array>
#include <cstdio>

namespace morvel::htmlview {

namespace {

// clang-format off
constexpr std::array<const char*, 26> GifErrorTexts{{
    "no error",
    "Invalid GIF Signature Code",
    "No Local or Global Color Table for Image",
    "Unknown Graphics Extension Type",
    "Unknown Graphics Operation Code",
    "Invalid Extension Block Size",
    "unknown extension",
    "Invalid Extension Block Terminator",
    "Invalid Integer Size",
    "No GIF Terminator Found",
    "Extension Block Out-Of-Order With Image Data",
    "Invalid Image Descriptor Index",
    "Invalid LZW Code Size",
    "Invalid LZW Data Format",
    "LZW Code Overflow",
    "Value Out Of Range",
    "NIL Pointer assigned",
    "Invalid Color Table Size",
    "No Image Description",
    "Invalid Bitmap Image",
    "Invalid Color Table Index",
    "Invalid Interlace Pass",
    "Invalid Bitmap",
    "Too Many Colors In Bitmap",
    "Unexpected end of file",
    "next message",
}};
// clang-format on

} // namespace

const char* GifErrorText(TGifError error)
{
    // A code past the table falls back to entry 0 instead of reading outside the array.
    return GifErrorTexts[size_t(error) < GifErrorTexts.size() ? size_t(error) : 0];
}

EGifError::EGifError(TGifError error, const std::string& text)
    : EInvalidGraphicOperation("TGif: " + text), error_(error)
{}

void RaiseGifError(TGifError error)
{
    // Control never returns here: the throw leaves the function, as its noreturn declaration
    // requires.
    throw EGifError(error, GifErrorText(error));
}

void RaiseUnknownExtension(uint8_t label)
{
    char text[32];
    // The label is printed with at least four hex digits, so 0xFE reads "00FE"; 32 bytes hold the
    // whole text.
    std::snprintf(text, sizeof text, "unknown extension: %04X", unsigned(label));
    throw EGifError(TGifError::UnknownExtension, text);
}

} // namespace morvel::htmlview

#pragma once

#include <cstdint>
#include <string_view>

class QString;
class QTextDocument;

namespace morvel {

// Bounds that keep a hostile document from exhausting memory or time; the
// defaults suit any real document.
struct RtfLimits {
    // Groups nested deeper are skipped with all they hold.
    int maxGroupDepth = 256;
    // Hex or \bin data of one picture; a larger picture is dropped.
    std::int64_t maxPictureBytes = 32 * 1024 * 1024;
    // Stored pixels of one picture, and of all pictures of the document.
    std::int64_t maxPicturePixels = 4096 * 4096;
    std::int64_t maxDocumentPicturePixels = 4 * 4096 * 4096;
    // Paragraphs of the document's text. The toolkit takes seconds for each
    // million it lays out; no real document comes near this many.
    std::int64_t maxParagraphs = 1000000;
};

// The bytes begin with "{\rtf".
bool IsRtf(std::string_view bytes);

// Replaces the document's content with the RTF text: groups, control words,
// \'hh and \uN through the document's code page, paragraphs, fonts, sizes,
// bold, italic, underline and strike-out, colours, alignment and indents,
// PNG and JPEG pictures. Other destinations are skipped. Returns false and
// leaves the document alone when the bytes are no RTF. Never reads outside
// the bytes; malformed input ends as well as it can (unclosed groups close
// at the end). A document of more than maxParagraphs paragraphs is refused
// before any of it is read in: the document is left empty and Refusal says
// why (it is emptied otherwise).
bool ReadRtf(std::string_view rtf, QTextDocument& document, const RtfLimits& limits = {}, QString* refusal = nullptr);

} // namespace morvel

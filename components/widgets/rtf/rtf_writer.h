#pragma once

#include <string>

class QTextDocument;

namespace morvel {

struct RtfWriteOptions {
    // Pictures go into the text as PNG data; without them they are left out.
    bool pictures = true;
    // Only the words every RTF reader knows: no code-page word (\ansi alone
    // already means Windows-1252).
    bool plainRtf = false;
};

// The characters [start, end) of the document as RTF, in the forms our
// reader takes: fonts, sizes, bold, italic, underline, strike-out, text
// colours, paragraph alignment and indents, pictures. Text is Windows-1252
// with \'hh escapes, \uN for the characters outside it. end < 0 means the
// end of the text. Lists and link marks are not written: a list item is a
// paragraph, a link plain text.
std::string WriteRtf(const QTextDocument& document, int start = 0, int end = -1, const RtfWriteOptions& options = {});

} // namespace morvel

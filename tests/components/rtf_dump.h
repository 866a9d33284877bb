#pragma once

#include <string>

class QTextDocument;

namespace morvel::test {

// The document as one line of text per paragraph: "[qc li=48 ri=0 fi=-24]"
// when the paragraph's format is not the default, then each run as its text,
// or "<attributes|text>" when it is formatted, and pictures as "<img WxH>".
// A font is shown when it is not the document's own.
std::string dump(const QTextDocument& document);

} // namespace morvel::test

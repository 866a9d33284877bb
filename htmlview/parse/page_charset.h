// How a page's bytes are read. A byte-order mark names the encoding; else
// the first charset a META declares (charset="..." or charset= inside a
// content type) does; a page that declares none is UTF-8 when it is valid
// UTF-8 and not plain ASCII, else Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace morvel::htmlview {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool PageIsUtf8(std::string_view page);

enum class TPageText {
    Bytes,   // 8-bit text in the fonts' code page
    Utf8,    // UTF-8 as it stands
    Decoded, // another encoding, decoded to UTF-8 before it is parsed
};
struct TPageEncoding {
    TPageText Text = TPageText::Bytes;
    std::string Name; // the encoding of a decoded page, as Qt's converters name it
};

// Every encoding Qt's converters know is decoded, except Windows-1252 (and
// Latin-1 and ASCII, which pages write in it) and a Windows code page the
// fonts draw themselves that a content type names: they stay 8-bit text, in
// the font charset the META gives it. A page naming what no converter knows
// stays 8-bit text.
TPageEncoding PageEncoding(std::string_view page);
// A plain text file: valid UTF-8 holding some non-ASCII byte.
bool TextIsUtf8(std::string_view text);

// The charset the first META that names one declares, lower-cased; empty
// when none does.
std::string DeclaredCharset(std::string_view page);

} // namespace morvel::htmlview

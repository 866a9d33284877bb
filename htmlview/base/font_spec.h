// A font as the engine names it to its host: face, size, style bits and
// charset. Parsing picks it, layout measures with it, the host draws it.
#pragma once

#include <string>

namespace morvel::htmlview {

// Font style bits, as the parser keeps them.
enum TFontStyleBit : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Charsets the parser selects; text of any other charset is Windows-1252.
// UTF8_CHARSET is no font charset: the text is UTF-8 (see utf8_text.h).
enum TFontCharset : int {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    EASTEUROPE_CHARSET = 238,
    UTF8_CHARSET = 65001,
};

// What the measurer needs to know of a font.
struct TFontSpec {
    std::string Name;
    int Size = 12; // points; 96 dots per inch, so pixels = Size * 4 / 3
    int Style = 0; // TFontStyleBit set
    int Charset = DEFAULT_CHARSET;

    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

struct TFontMetrics {
    int Height = 0; // ascent + descent
    int Ascent = 0;
    int Descent = 0;
    int ExternalLeading = 0;
    int Overhang = 0;
};

} // namespace morvel::htmlview

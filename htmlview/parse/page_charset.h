// How a page's bytes are read. A byte-order mark names the encoding; else
// the first META tag in the page's first PrescanBytes that names an encoding
// browsers know (charset="..." or the charset of a content type), met as
// the tokenizer meets tags: never one inside a comment, a script, a style
// sheet or an attribute value. A page that declares none is UTF-8 when it is
// valid UTF-8 and not plain ASCII, else Windows-1252; a META the parser
// meets later decides how the text after it is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::htmlview {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// As far as browsers look for a declaration before they read a page.
constexpr size_t PrescanBytes = 1024;

bool PageIsUtf8(std::string_view page);

enum class TPageText {
    Bytes,   // 8-bit text in the fonts' code page
    Utf8,    // UTF-8, read where it lies while it is valid
    Decoded, // another encoding, decoded to UTF-8 before it is parsed
};
struct TPageEncoding {
    TPageText Text = TPageText::Bytes;
    std::string Name;      // the encoding of a decoded page: its standard name, or a byte-order mark's
    bool Declared = false; // by a byte-order mark or a META
};

// Every encoding browsers know is decoded, except Windows-1252 (and Latin-1
// and ASCII, which mean it): that stays 8-bit text. A page naming what no
// browser knows (EBCDIC, UTF-32, ...) is read as one that names nothing.
TPageEncoding PageEncoding(std::string_view page);
// A plain text file: valid UTF-8 holding some non-ASCII byte.
bool TextIsUtf8(std::string_view text);

// How text in the encoding a META names is read, by the web's label table;
// none when browsers know no such name. UTF-16 by any of its names reads as
// UTF-8: a META the tokenizer could read is in none.
std::optional<TPageEncoding> EncodingOfCharset(std::string_view charset);

// The charset a META tag names, lower-cased: its CHARSET attribute, else
// the charset in the CONTENT of a content type's HTTP-EQUIV; empty when
// none.
std::string MetaCharset(std::string_view charsetAttribute, std::string_view httpEquiv, std::string_view content);

// The charset the declaring META names (see above), lower-cased; empty when
// none does.
std::string DeclaredCharset(std::string_view page);

} // namespace morvel::htmlview

// Character entities of a page: the HTML 4 named ones and the numeric ones
// (decimal or hexadecimal), as characters and as bytes of the 8-bit text.
#pragma once

#include <string>
#include <string_view>

namespace morvel::htmlview {

// The longest entity name the parser reads ("thetasym").
constexpr int MaxEntityNameLength = 8;

// The characters of a named entity (case-sensitive); empty for an unknown
// name.
std::u32string NamedEntityChars(std::string_view name);

// The character of a numeric entity: 9 gives a blank, 128 to 159 the
// Windows-1252 character of that byte (as pages written for that code page
// mean it), surrogates and codes past U+10FFFF the replacement character,
// 10 and every other code from 32 on that character. 0 for the other
// control codes, which stay as typed: no value ever gives a control
// character other than 10.
char32_t NumericEntityChar(long value);

// The Windows-1252 byte of a UTF-16 code, '?' when the code page has none.
char AnsiFromUtf16(unsigned code);
// The character of a Windows-1252 byte; the five bytes the code page leaves
// undefined keep their C1 control code.
char32_t UnicodeOfAnsi(unsigned char byte);

// Whether a font of this charset shows the character as one byte of the
// 8-bit text: ASCII and the no-break space in every code page, and all that
// Windows-1252 holds in the Western one.
bool CharsetHolds(int charset, char32_t code);

// The characters as UTF-8, or as Windows-1252 bytes ('?' where it has none).
std::string EntityUtf8(std::u32string_view chars);
std::string EntityAnsi(std::u32string_view chars);

} // namespace morvel::htmlview

// Character entities of a page: the named ones the parser knows and the
// numeric ones, both turned into bytes of the 8-bit text.
#pragma once

#include <string>
#include <string_view>

namespace morvel::htmlview {

// The longest entity name the parser reads.
constexpr int MaxEntityNameLength = 6;

// The text of a named entity (case-sensitive); false for an unknown name.
bool LookupNamedEntity(std::string_view name, std::string& text);

// The byte of a numeric entity: 9 gives a blank, 10 and 32 to 255 that
// byte, a larger UTF-16 code its Windows-1252 byte ('?' when it has none).
// False for every other value, which stays as typed. No value ever gives a
// control byte other than 10.
bool NumericEntityChar(int value, char& c);

// The Windows-1252 byte of a UTF-16 code, '?' when the code page has none.
char AnsiFromUtf16(unsigned code);
// The character of a Windows-1252 byte; the five bytes the code page leaves
// undefined keep their C1 control code.
char32_t UnicodeOfAnsi(unsigned char byte);

// The same entities for a UTF-8 page: each character as UTF-8. A numeric
// entity gives its code (one of 128 to 159 the Windows-1252 character of
// that byte, as pages written for that code page mean it).
bool LookupNamedEntityUtf8(std::string_view name, std::string& text);
bool NumericEntityUtf8(int value, std::string& text);

} // namespace morvel::htmlview

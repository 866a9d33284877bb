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

} // namespace morvel::htmlview

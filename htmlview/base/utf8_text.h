// UTF-8 inside the engine's byte strings. A character is a valid UTF-8
// sequence; a byte that starts none stands alone and reads as its
// Windows-1252 character, so that stray bytes and the engine's own marker
// bytes still show. Pieces cut at character boundaries decode exactly as the
// whole text does.
#pragma once

#include "components/base/utf8.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel::htmlview {

// Whether a character starts at pos (the end of the text counts): false only
// inside a valid sequence that started before.
bool IsUtf8Boundary(std::string_view text, size_t pos);
// The first character boundary at or after pos.
size_t NextUtf8Boundary(std::string_view text, size_t pos);
// The last character boundary at or before pos; a character cut off at the
// end of the text counts as no character, so the boundary is before it.
size_t Utf8BoundaryAtOrBefore(std::string_view text, size_t pos);

// The character at pos; pos moves past it.
char32_t DecodeUtf8Char(std::string_view text, size_t& pos);

} // namespace morvel::htmlview

// Which pages are UTF-8: a byte-order mark says so; else the first charset a
// META declares (charset="..." or charset= inside a content type) decides;
// a page that declares none is UTF-8 when it is valid UTF-8 and not plain
// ASCII.
#pragma once

#include <string>
#include <string_view>

namespace morvel::htmlview {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool PageIsUtf8(std::string_view page);
// A plain text file: valid UTF-8 holding some non-ASCII byte.
bool TextIsUtf8(std::string_view text);

// The charset the first META that names one declares, lower-cased; empty
// when none does.
std::string DeclaredCharset(std::string_view page);

} // namespace morvel::htmlview

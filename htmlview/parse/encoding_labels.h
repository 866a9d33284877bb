// What a name in a page means, as browsers read it: the label table of the
// web's encoding standard. An encoding no browser reads (EBCDIC, UTF-32,
// ...) is no encoding at all.
#pragma once

#include <optional>
#include <string_view>

namespace morvel::htmlview {

// The encoding a label names, by its lower-case standard name ("utf-8",
// "windows-1254", "gbk", "replacement", "utf-16le", ...); none for a label
// browsers do not know. Blanks around the label and ASCII case do not count.
std::optional<std::string_view> EncodingOfLabel(std::string_view label);

} // namespace morvel::htmlview

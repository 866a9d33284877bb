#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

// Text with CR LF after every Width characters, none after the last piece; a
// Width of 0 or less, or not less than the text's length, leaves it unchanged.
std::string InsertLineBreaks(std::string_view text, int64_t width);

} // namespace morvel

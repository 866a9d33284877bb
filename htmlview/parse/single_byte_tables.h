// The characters bytes 0x80 to 0xFF stand for in each single-byte encoding
// browsers read (below 0x80 every one is ASCII).
#pragma once

#include <string_view>

namespace morvel::htmlview {

// 128 characters, U+FFFD where a byte maps to none; null when the encoding
// is no single-byte one.
const char16_t* SingleByteTable(std::string_view encoding);

} // namespace morvel::htmlview

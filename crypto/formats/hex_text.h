#pragma once
// Hexadecimal text, upper or lower case by the table's first sixteen
// characters; the table's 17th and 18th characters are "X" and "$".

#include <string>
#include <string_view>

namespace morvel::formats {

// Two digits per byte, high nibble first.
std::string HexFromData(std::string_view data, std::string_view table);

// Digits in either letter case; characters that are no digit are skipped; the
// first "$" discards what was decoded before it; an odd last digit is dropped.
std::string DataFromHex(std::string_view text, std::string_view table);

} // namespace morvel::formats

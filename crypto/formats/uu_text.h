#pragma once
// UU and XX coding (the same rule over different tables): lines of at most
// 45 bytes, each a length digit and four digits per three bytes, written one
// after the other without line breaks. The table's first 64 characters are
// the digits, the rest are characters a decoder skips between digits.

#include <optional>
#include <string>
#include <string_view>

namespace morvel::formats {

std::string UUFromData(std::string_view data, std::string_view table);

// None when a line's length character is not a digit of at most 45.
std::optional<std::string> DataFromUU(std::string_view text, std::string_view table);

// Every character is in the table, every length digit is at most 45 and is
// followed by the (4 * length + 2) / 3 digits its bytes need, and the text
// ends after a complete line.
bool IsValidUUText(std::string_view text, std::string_view table);

} // namespace morvel::formats

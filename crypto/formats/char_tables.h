#pragma once
// Character tables of the string formats. The leading characters are the
// format's digits; the rest are characters its decoder tolerates and skips.
// The tables are part of the formats' behaviour: validation accepts exactly
// the characters listed here.

#include <string_view>

namespace morvel::formats {

// clang-format off
inline constexpr std::string_view kHexTable =
    "0123456789ABCDEF" "X$" " " "abcdefhHx()[]{},;:-_/" "\\" "*+" "\"" "'" "\t\n\r";
inline constexpr std::string_view kHexLowerTable =
    "0123456789abcdef" "X$" " " "ABCDEFhHx()[]{},;:-_/" "\\" "*+" "\"" "'" "\t\n\r";
inline constexpr std::string_view kBase64Table =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    "=" " " "$()[]{},;:-_" "\\" "*" "\"" "'" "\t\n\r";
inline constexpr std::string_view kUUTable =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    " \t\n\r";
inline constexpr std::string_view kXXTable =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    " \"()[]'\t\n\r";
// clang-format on

// Digits of a base-64 table (UU, XX, MIME64) and of a hexadecimal table.
inline constexpr std::size_t kBase64Digits = 64;
inline constexpr std::size_t kHexDigits = 16;

static_assert(kHexTable.size() == 48 && kHexLowerTable.size() == 48);
static_assert(kBase64Table.size() == 65 + 20);
static_assert(kUUTable.size() == 68 && kXXTable.size() == 74);

} // namespace morvel::formats

#pragma once
// Base64 text (RFC 2045 alphabet given as the table's first 64 characters,
// the 65th being the pad "=").

#include <string>
#include <string_view>

namespace morvel::formats {

// Four digits per three bytes; a short last group is padded with "=". No line
// breaks.
std::string Base64FromData(std::string_view data, std::string_view table);

// Characters other than the digits and "=" are skipped; "=" ends the text. A
// last group of two or three digits gives one or two bytes.
std::string DataFromBase64(std::string_view text, std::string_view table);

} // namespace morvel::formats

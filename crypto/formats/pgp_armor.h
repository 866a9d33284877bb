#pragma once
// Base64 armor with a CRC-24 check line (RFC 4880, section 6).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::formats {

// Base64 lines of 64 characters joined by CR LF, then CR LF, "=" and the
// Base64 text of the data's CRC-24 (three bytes, high byte first); no final
// line break.
std::string ArmorFromData(std::string_view data, std::string_view table);

// The body before a final "=" check line (when the last "=" stands within the
// last five characters and what follows decodes to three bytes), decoded as
// Base64; none when the check line does not match. Text without a check line
// is decoded whole, unchecked.
std::optional<std::string> DataFromArmor(std::string_view text, std::string_view table);

// CRC-24 of the armor check line (TChecksum_CRC24).
uint32_t ArmorCrc24(std::string_view data);

} // namespace morvel::formats

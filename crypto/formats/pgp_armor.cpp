/*
 * Wraps data as Base64 lines plus a CRC-24 check line, and reads it back. When a check line is
 * found, the CRC of the decoded bytes is checked against it.
 */
#include "crypto/formats/pgp_armor.h"

#include "crypto/checksum.h"
#include "crypto/formats/base64_text.h"
#include "crypto/formats/line_breaks.h"

namespace morvel::formats {

namespace {
constexpr int kLineWidth = 64;
constexpr size_t kCheckLineReach = 5; // "=" and four digits
} // namespace

uint32_t ArmorCrc24(std::string_view data)
{
    return ChecksumOfBuffer(TChecksum_CRC24::StaticClass(), data);
}

std::string ArmorFromData(std::string_view data, std::string_view table)
{
    std::string text = InsertLineBreaks(Base64FromData(data, table), kLineWidth);
    if (text.empty() || text.back() != '\n')
        text += "\r\n";
    const uint32_t crc = ArmorCrc24(data);
    const char crcBytes[3] = {char(crc >> 16), char(crc >> 8), char(crc)};
    text += '=';
    // Three CRC bytes give four digits and no pad, so the check line is "=" plus four characters,
    // the reach that kCheckLineReach allows.
    text += Base64FromData(std::string_view(crcBytes, 3), table);
    return text;
}

std::optional<std::string> DataFromArmor(std::string_view text, std::string_view table)
{
    std::string_view body = text;
    std::optional<uint32_t> expected;
    const size_t mark = text.rfind('=');
    // For example, in "QQ==" the last "=" is one character from the end, but nothing after it
    // decodes to three bytes, so the whole text is decoded unchecked.
    if (mark != std::string_view::npos && text.size() - mark <= kCheckLineReach) {
        const std::string crc = DataFromBase64(text.substr(mark + 1), table);
        if (crc.size() >= 3) {
            expected = (uint32_t(uint8_t(crc[0])) << 16) | (uint32_t(uint8_t(crc[1])) << 8) | uint8_t(crc[2]);
            body = text.substr(0, mark);
        }
    }
    std::string data = DataFromBase64(body, table);
    // A mismatch gives none; a text without a check line always decodes.
    if (expected && ArmorCrc24(data) != *expected)
        return std::nullopt;
    return data;
}

} // namespace morvel::formats

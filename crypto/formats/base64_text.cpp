/*
 * Converts between bytes and Base64 digits taken from a caller's table, three bytes to four
 * digits, with the table's 65th character as the pad.
 */
#include "crypto/formats/base64_text.h"

#include <algorithm>

#include "crypto/formats/char_tables.h"
#include "crypto/formats/digit_map.h"

namespace morvel::formats {

namespace {
constexpr int kPad = int(kBase64Digits);
}

std::string Base64FromData(std::string_view data, std::string_view table)
{
    std::string text;
    // Every started group of three bytes takes four characters, so 4 bytes reserve 8.
    text.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t n = std::min<size_t>(3, data.size() - i);
        uint32_t group = uint32_t(uint8_t(data[i])) << 16;
        if (n > 1)
            group |= uint32_t(uint8_t(data[i + 1])) << 8;
        if (n > 2)
            group |= uint32_t(uint8_t(data[i + 2]));
        for (size_t k = 0; k < 4; ++k)
            text.push_back(k <= n ? table[(group >> (18 - 6 * k)) & 63] : table[kPad]);
    }
    return text;
}

std::string DataFromBase64(std::string_view text, std::string_view table)
{
    // Only the 64 digits and the pad are mapped; any other character reads -1 and is skipped.
    const DigitMap digits(table, kBase64Digits + 1);
    std::string data;
    data.reserve(text.size() / 4 * 3 + 3);
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        const int v = digits[c];
        if (v < 0)
            continue;
        if (v == kPad)
            break;
        group = (group << 6) | uint32_t(v);
        if (++count == 4) {
            data.push_back(char(group >> 16));
            data.push_back(char(group >> 8));
            data.push_back(char(group));
            group = 0;
            count = 0;
        }
    }
    // Missing digits count as zero bits and each one costs a byte.
    group <<= 6 * (4 - count);
    // For example, "QQ" leaves count 2, is shifted to 24 bits and gives one byte. Three digits
    // give two bytes, and a lone digit gives none.
    for (int k = 0; k < count - 1; ++k)
        data.push_back(char(group >> (16 - 8 * k)));
    return data;
}

} // namespace morvel::formats

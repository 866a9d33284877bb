/*
 * Converts bytes to UU or XX text and back, and checks such text. UUFromData writes each line of
 * up to 45 bytes as a length digit followed by four digits per three-byte group. DataFromUU
 * reverses this, skipping filler characters and ending quietly at a truncated line. IsValidUUText
 * checks the structure without decoding. All three split the table with two DigitMaps: characters
 * with a digit value are digits, and the other table characters are fillers.
 */
#include "crypto/formats/uu_text.h"

#include <algorithm>

#include "crypto/formats/char_tables.h"
#include "crypto/formats/digit_map.h"

namespace morvel::formats {

namespace {

constexpr size_t kLineBytes = 45;

bool IsFiller(const DigitMap& all, const DigitMap& digits, char c)
{
    return all[c] >= 0 && digits[c] < 0;
}

} // namespace

std::string UUFromData(std::string_view data, std::string_view table)
{
    std::string text;
    text.reserve(data.size() / 3 * 4 + data.size() / kLineBytes + 8);
    for (size_t line = 0; line < data.size(); line += kLineBytes) {
        const size_t n = std::min(kLineBytes, data.size() - line);
        // The length digit is the table character at the line's byte count: table[45] for a full
        // line, table[2] for a two-byte last line.
        text.push_back(table[n]);
        for (size_t i = 0; i < n; i += 3) {
            // A short final group is zero-filled in its low bytes but still written as four
            // digits.
            uint32_t group = uint32_t(uint8_t(data[line + i])) << 16;
            if (i + 1 < n)
                group |= uint32_t(uint8_t(data[line + i + 1])) << 8;
            if (i + 2 < n)
                group |= uint32_t(uint8_t(data[line + i + 2]));
            for (int k = 0; k < 4; ++k)
                text.push_back(table[(group >> (18 - 6 * k)) & 63]);
        }
    }
    return text;
}

std::optional<std::string> DataFromUU(std::string_view text, std::string_view table)
{
    const DigitMap all(table, table.size());
    const DigitMap digits(table, kBase64Digits);
    std::string data;
    data.reserve(text.size() / 4 * 3 + 3);
    size_t i = 0;
    for (;;) {
        // The table's fillers may stand between lines as well as inside them.
        while (i < text.size() && IsFiller(all, digits, text[i]))
            ++i;
        if (i == text.size())
            break;
        // The length must be a digit from 0 to 45; a filler cannot appear here because the loop
        // above skipped them.
        const int length = digits[text[i++]];
        if (length < 0 || length > int(kLineBytes))
            return std::nullopt;
        size_t owed = size_t(length);
        while (owed > 0) {
            uint32_t group = 0;
            int count = 0;
            while (count < 4 && i < text.size()) {
                const int v = digits[text[i++]];
                if (v >= 0) {
                    group = (group << 6) | uint32_t(v);
                    ++count;
                }
            }
            if (count == 0)
                break;
            // count digits are aligned as if all four were present. Four digits yield 3 bytes,
            // three digits (18 bits) yield 2, two digits (12 bits) yield 1, and one digit yields
            // none; the result is never more than the line still owes.
            group <<= 6 * (4 - count);
            // A text cut inside a group yields only the bytes its digits hold.
            const size_t take = std::min<size_t>(owed, count == 4 ? 3 : size_t(count - 1));
            for (size_t k = 0; k < take; ++k)
                data.push_back(char(group >> (16 - 8 * k)));
            owed -= take;
            if (count < 4)
                break;
        }
        // A line cut short ends decoding with the bytes gathered so far rather than failing.
        if (owed > 0)
            break;
    }
    return data;
}

bool IsValidUUText(std::string_view text, std::string_view table)
{
    const DigitMap all(table, table.size());
    const DigitMap digits(table, kBase64Digits);
    size_t expected = 0; // digits still owed by the current line
    for (char c : text) {
        if (all[c] < 0)
            return false;
        const int v = digits[c];
        if (v < 0)
            continue;
        if (expected > 0) {
            --expected;
            continue;
        }
        if (v > int(kLineBytes))
            return false;
        // A length digit v owes ceil(4v/3) digits: 45 gives 60, 1 gives 2, and 0 gives none.
        expected = (4 * size_t(v) + 2) / 3;
    }
    return expected == 0;
}

} // namespace morvel::formats

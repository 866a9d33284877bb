/*
 * Converts each byte to two table digits and back. Decoding reads only the table's first eighteen
 * characters: sixteen digits, then "X" and "$". Everything else is skipped.
 */
#include "crypto/formats/hex_text.h"

#include "crypto/ascii_case.h"
#include "crypto/formats/char_tables.h"
#include "crypto/formats/digit_map.h"

namespace morvel::formats {

namespace {

constexpr int kRestartMark = 17; // "$"

char OtherCase(char c)
{
    return IsAsciiLower(c) ? AsciiUpper(c) : AsciiLower(c);
}

} // namespace

std::string HexFromData(std::string_view data, std::string_view table)
{
    std::string text;
    text.reserve(data.size() * 2);
    for (char c : data) {
        const auto b = uint8_t(c);
        text.push_back(table[b >> 4]);
        text.push_back(table[b & 15]);
    }
    return text;
}

std::string DataFromHex(std::string_view text, std::string_view table)
{
    // Marks covers the digits, "X" and "$" in the table's own case. Digits is tried again with the
    // letter case flipped.
    const DigitMap marks(table, kRestartMark + 1);
    const DigitMap digits(table, kHexDigits);
    std::string data;
    data.reserve(text.size() / 2 + 1);
    bool restarted = false;
    int high = -1;
    for (char c : text) {
        int v = marks[c];
        // The other letter case lets the lower-case table read "1F" and the
        // upper-case table read "1f" alike.
        if (v < 0)
            v = digits[OtherCase(c)];
        if (v < 0)
            continue;
        // Only the first "$" clears the bytes so far and a pending high digit; later ones are
        // skipped. For example, "AB$CD$EF" gives CD EF.
        if (v == kRestartMark) {
            if (!restarted) {
                restarted = true;
                data.clear();
                high = -1;
            }
            continue;
        }
        // Index 16, the "X" of "0X1F", is dropped without disturbing a pending digit.
        if (v >= int(kHexDigits)) // "X"
            continue;
        if (high < 0) {
            high = v;
        } else {
            data.push_back(char((high << 4) | v));
            high = -1;
        }
    }
    return data;
}

} // namespace morvel::formats

#pragma once
// Reverse look-up of a character table: the position of each byte among the
// table's first characters, or -1.

#include <array>
#include <cstdint>
#include <string_view>

namespace morvel::formats {

class DigitMap {
public:
    // Positions among the first count characters of table; the first
    // occurrence of a character wins.
    DigitMap(std::string_view table, size_t count)
    {
        value_.fill(-1);
        if (count > table.size())
            count = table.size();
        for (size_t i = count; i-- > 0;)
            value_[uint8_t(table[i])] = int16_t(i);
    }
    int operator[](char c) const { return value_[uint8_t(c)]; }

private:
    std::array<int16_t, 256> value_;
};

// True when every character of text occurs in table.
inline bool AllCharsInTable(std::string_view text, std::string_view table)
{
    const DigitMap map(table, table.size());
    for (char c : text)
        if (map[c] < 0)
            return false;
    return true;
}

} // namespace morvel::formats

// The index tables of the web's double-byte encodings, pointer to code
// point. They are the system converters' (ICU's, through Qt) tables read
// into arrays once, at first use: committing them would add megabytes.
#pragma once

#include <cstdint>
#include <vector>

namespace morvel::htmlview {

enum class EDoubleByteIndex {
    Gb18030, // two-byte sequences, lead 0x81-0xFE, 190 trail bytes
    Big5,    // with the Hong Kong additions, lead 0x81-0xFE, 157 trail bytes
    EucKr,   // Windows-949, lead 0x81-0xFE, 190 trail bytes
    Jis0208, // by Shift_JIS pointer, 188 trail bytes
};

// Pointer to code point; 0 where the pointer maps to none.
const std::vector<char32_t>& DoubleByteIndex(EDoubleByteIndex which);

// The code point of a gb18030 four-byte sequence in the Basic Multilingual
// Plane by its pointer (0 to 39419); 0 where it maps to none.
char32_t Gb18030RangesCodePoint(uint32_t pointer);
constexpr uint32_t Gb18030RangesEnd = 39420;

} // namespace morvel::htmlview

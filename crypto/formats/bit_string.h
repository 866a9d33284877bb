#pragma once
// Bit strings read and written most significant bit first, starting with the
// most significant bit of the first byte. Bits past the end read as zero.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvel::formats {

// The count bits (at most 32) at bit position pos of bytes.
inline uint32_t ReadBits(std::string_view bytes, uint64_t pos, unsigned count)
{
    uint32_t value = 0;
    const uint64_t limit = uint64_t(bytes.size()) * 8;
    for (unsigned i = 0; i < count; ++i, ++pos) {
        unsigned bit = 0;
        if (pos < limit)
            bit = (uint8_t(bytes[pos >> 3]) >> (7 - (pos & 7))) & 1u;
        value = (value << 1) | bit;
    }
    return value;
}

// Writes the low count bits of value at bit position pos, growing bytes as
// needed (with zero bytes).
inline void WriteBits(std::string& bytes, uint64_t pos, unsigned count, uint32_t value)
{
    const uint64_t end = pos + count;
    if ((end + 7) / 8 > bytes.size())
        bytes.resize(size_t((end + 7) / 8), '\0');
    for (unsigned i = 0; i < count; ++i, ++pos) {
        const unsigned bit = (value >> (count - 1 - i)) & 1u;
        auto& byte = reinterpret_cast<uint8_t&>(bytes[pos >> 3]);
        const uint8_t mask = uint8_t(0x80u >> (pos & 7));
        byte = bit ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
}

// Sum of the consecutive width-bit groups of the first bits bits, modulo
// 2^width; a last group running past bits is filled with zero bits.
inline uint32_t GroupChecksum(std::string_view bytes, uint64_t bits, unsigned width)
{
    const std::string_view data = bytes.substr(0, size_t((bits + 7) / 8));
    uint64_t sum = 0;
    for (uint64_t pos = 0; pos < bits; pos += width) {
        uint32_t group = ReadBits(data, pos, width);
        // Bits of the last group past the data bits count as zero.
        if (pos + width > bits)
            group &= ~((uint32_t(1) << (pos + width - bits)) - 1);
        sum += group;
    }
    return width >= 32 ? uint32_t(sum) : uint32_t(sum & ((uint64_t(1) << width) - 1));
}

} // namespace morvel::formats

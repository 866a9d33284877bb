#pragma once
// The two table-driven reflected CRC updates used for class identities and
// check values. Neither inverts before or after: callers do what their
// format asks.

#include <array>
#include <cstdint>

namespace morvel {

namespace detail {
template <class T>
constexpr std::array<T, 256> MakeReflectedCrcTable(T polynomial)
{
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T c = static_cast<T>(i);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? static_cast<T>((c >> 1) ^ polynomial) : static_cast<T>(c >> 1);
        table[i] = c;
    }
    return table;
}
} // namespace detail

// Reflected CRC-16 of the polynomial 0xA001 (the CRC-16/ARC table).
inline constexpr std::array<uint16_t, 256> kCrc16Table = detail::MakeReflectedCrcTable<uint16_t>(0xA001);
// Reflected CRC-32 of the polynomial 0xEDB88320 (the common CRC-32 table).
inline constexpr std::array<uint32_t, 256> kCrc32Table = detail::MakeReflectedCrcTable<uint32_t>(0xEDB88320u);

// Crc := T[(Crc XOR b) and 0xFF] XOR (Crc shr 8) for each byte; a null Data or
// a Size of 0 or less returns Crc unchanged.
uint16_t Crc16Update(uint16_t crc, const void* data, int64_t size) noexcept;
uint32_t Crc32Update(uint32_t crc, const void* data, int64_t size) noexcept;

} // namespace morvel

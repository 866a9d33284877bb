#pragma once
// Bit rotation, bit reversal and explicit-endian loads and stores shared by
// every algorithm. All are header-only so that block functions inline them.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace morvel {

// 32-bit rotations by Shift mod 32.
constexpr uint32_t RotateLeft(uint32_t value, unsigned shift) noexcept
{
    return std::rotl(value, static_cast<int>(shift & 31));
}
constexpr uint32_t RotateRight(uint32_t value, unsigned shift) noexcept
{
    return std::rotr(value, static_cast<int>(shift & 31));
}

// The low Bits bits of Value in reverse order (bit 0 becomes bit Bits - 1);
// higher bits of Value are dropped. Bits above 32 act as 32.
constexpr uint32_t ReverseBits(uint32_t value, unsigned bits) noexcept
{
    if (bits > 32)
        bits = 32;
    uint32_t result = 0;
    for (unsigned i = 0; i < bits; ++i) {
        result = (result << 1) | (value & 1);
        value >>= 1;
    }
    return result;
}

// Index of the highest set bit of (Value OR 1): 0 for 0 and 1.
constexpr int32_t HighestBit(uint32_t value) noexcept
{
    return 31 - std::countl_zero(value | 1u);
}

// The four bytes of a 32-bit word reversed.
constexpr uint32_t SwapDword(uint32_t value) noexcept
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8) |
           ((value & 0xFF000000u) >> 24);
}

// Loads and stores of a given byte order from unaligned memory, independent of
// the host's order.
inline uint16_t LoadLE16(const void* p) noexcept
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint16_t LoadBE16(const void* p) noexcept
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t LoadLE32(const void* p) noexcept
{
    const auto* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint32_t LoadBE32(const void* p) noexcept
{
    const auto* b = static_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline uint64_t LoadLE64(const void* p) noexcept
{
    const auto* b = static_cast<const uint8_t*>(p);
    return uint64_t(LoadLE32(b)) | (uint64_t(LoadLE32(b + 4)) << 32);
}
inline uint64_t LoadBE64(const void* p) noexcept
{
    const auto* b = static_cast<const uint8_t*>(p);
    return (uint64_t(LoadBE32(b)) << 32) | uint64_t(LoadBE32(b + 4));
}

inline void StoreLE16(void* p, uint16_t v) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
}
inline void StoreBE16(void* p, uint16_t v) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}
inline void StoreLE32(void* p, uint32_t v) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
    b[3] = uint8_t(v >> 24);
}
inline void StoreBE32(void* p, uint32_t v) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}
inline void StoreLE64(void* p, uint64_t v) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    StoreLE32(b, uint32_t(v));
    StoreLE32(b + 4, uint32_t(v >> 32));
}
inline void StoreBE64(void* p, uint64_t v) noexcept
{
    auto* b = static_cast<uint8_t*>(p);
    StoreBE32(b, uint32_t(v >> 32));
    StoreBE32(b + 4, uint32_t(v));
}

} // namespace morvel

/*
 * Byte-at-a-time updates of the reflected CRC-16 and CRC-32 over the tables from crc.h. Each call
 * continues from the caller's running value, so data can be fed in pieces.
 */
#include "crypto/crc.h"

namespace morvel {

uint16_t Crc16Update(uint16_t crc, const void* data, int64_t size) noexcept
{
    if (!data)
        return crc;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int64_t k = 0; k < size; ++k)
        crc = static_cast<uint16_t>(kCrc16Table[(crc ^ p[k]) & 0xFF] ^ (crc >> 8));
    return crc;
}

uint32_t Crc32Update(uint32_t crc, const void* data, int64_t size) noexcept
{
    if (!data)
        return crc;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int64_t k = 0; k < size; ++k)
        crc = kCrc32Table[(crc ^ p[k]) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace morvel

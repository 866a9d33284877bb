/*
 * Byte-by-byte loops behind the buffer routines; a size of 0 or less runs no iteration, so nothing
 * is read or written.
 */
#include "crypto/buffer_utils.h"

#include <algorithm>
#include <cstring>

namespace morvel {

void XorInto(const void* a, const void* b, int64_t size, void* dest) noexcept
{
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    auto* pd = static_cast<uint8_t*>(dest);
    // From the end, like the word-wise original, so an overlap behaves the same.
    for (int64_t k = size - 1; k >= 0; --k)
        pd[k] = static_cast<uint8_t>(pa[k] ^ pb[k]);
}

int32_t CompareBytes(const void* a, const void* b, int64_t size) noexcept
{
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    for (int64_t k = 0; k < size; ++k)
        if (pa[k] != pb[k])
            return int32_t(pa[k]) - int32_t(pb[k]);
    return 0;
}

void FoldIntoBuffer(void* buffer, int64_t bufferSize, const void* data, int64_t dataLength) noexcept
{
    if (bufferSize <= 0 || dataLength <= 0)
        return;
    auto* out = static_cast<uint8_t*>(buffer);
    const auto* in = static_cast<const uint8_t*>(data);
    // Example: a buffer of 4 and data of 6 bytes gives positions 0 and 1 the sums of bytes 0 and 4
    // and of bytes 1 and 5, and positions 2 and 3 bytes 2 and 3.
    if (dataLength > bufferSize) {
        std::memset(out, 0, static_cast<std::size_t>(bufferSize));
        for (int64_t k = 0; k < dataLength; ++k)
            out[k % bufferSize] = static_cast<uint8_t>(out[k % bufferSize] + in[k]);
        return;
    }
    // Example: a buffer of 10 and data of 4 bytes gives full copies at 0 and 4 and 2 bytes at 8.
    for (int64_t pos = 0; pos < bufferSize; pos += dataLength)
        std::memcpy(out + pos, in, static_cast<std::size_t>(std::min(dataLength, bufferSize - pos)));
}

void ReverseBytes(void* buffer, int64_t length) noexcept
{
    // Lengths of 0 and 1 need no change, and a negative length never reaches the pointer
    // arithmetic.
    if (length > 1) {
        auto* p = static_cast<uint8_t*>(buffer);
        std::reverse(p, p + length);
    }
}

} // namespace morvel

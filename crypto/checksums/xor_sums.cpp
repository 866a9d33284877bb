// The two rotate-and-XOR sums. Both keep the sum in a register over the
// whole input.

#include "crypto/bit_ops.h"
#include "crypto/checksum.h"

namespace morvel {

void TChecksum_XOR16::HashData(const void* data, int64_t size)
{
    if (size <= 0 || !data)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    uint16_t v = static_cast<uint16_t>(Value());
    for (int64_t i = 0; i < size; ++i)
        v = static_cast<uint16_t>(std::rotl(v, 5) ^ p[i]);
    SetValue(v);
}

void TChecksum_XOR32::HashData(const void* data, int64_t size)
{
    if (size <= 0 || !data)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t v = Value();
    if (size % 2 != 0) {
        // Not rotated; the second byte is used again as the low byte of the
        // next word. A single byte stands alone: nothing past the input is read.
        v ^= size > 1 ? LoadLE16(p) : p[0];
        ++p;
    }
    for (int64_t words = size / 2; words > 0; --words, p += 2)
        v = std::rotl(v, 5) ^ LoadLE16(p);
    SetValue(v);
}

} // namespace morvel

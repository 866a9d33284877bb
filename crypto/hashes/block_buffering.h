#pragma once
// The MD4 family's message buffering for hashes with other block sizes
// (HAVAL, Snefru, Square): a partial Block is completed first, whole blocks
// are compressed straight from the caller's memory, the rest is kept.
//
// Data may lie inside the hash object (the keystream absorbs the digest
// itself): its bytes are read only as the blocks before them have been
// compressed, so later bytes are read from the updated state.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvel {

// Adds Size to ByteCount and feeds Data through Block; Compress(const
// uint8_t*) is called for every completed block. A Size of 0 or less absorbs
// nothing.
template <std::size_t BlockSize, class Compress>
inline void AbsorbInBlocks(uint64_t& byteCount, uint8_t (&block)[BlockSize], const void* data, int64_t size,
                           Compress&& compress)
{
    if (size <= 0 || !data)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    auto left = static_cast<uint64_t>(size);
    const auto pos = static_cast<std::size_t>(byteCount % BlockSize);
    byteCount += left;
    if (pos > 0) {
        const std::size_t fill = BlockSize - pos;
        if (left < fill) {
            std::memcpy(block + pos, p, static_cast<std::size_t>(left));
            return;
        }
        std::memcpy(block + pos, p, fill);
        compress(static_cast<const uint8_t*>(block));
        p += fill;
        left -= fill;
    }
    for (; left >= BlockSize; left -= BlockSize, p += BlockSize)
        compress(p);
    std::memcpy(block, p, static_cast<std::size_t>(left));
}

} // namespace morvel

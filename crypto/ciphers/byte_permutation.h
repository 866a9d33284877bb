#pragma once
// Compile-time check of the 256-entry byte substitution tables that must be
// invertible.

#include <cstdint>

namespace morvel {

// True when the 256 entries of Table are the 256 byte values, each once.
constexpr bool IsBytePermutation(const uint8_t* table) noexcept
{
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        if (seen[table[i]])
            return false;
        seen[table[i]] = true;
    }
    return true;
}

} // namespace morvel

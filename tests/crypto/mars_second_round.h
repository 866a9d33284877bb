#pragma once
// The second-round MARS key expansion, written from its description. This
// MARS expands keys as the first-round submission did; the published
// second-round vectors reach its data path through this schedule.

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypto/ciphers/mars.h"

namespace morvel::ciphertest {

inline uint32_t MarsRunMask(uint32_t w)
{
    uint32_t mask = 0;
    for (int l = 2; l <= 30; ++l) {
        // Inside a run of ten equal bits that also covers l - 1 and l + 1.
        for (int start = l - 9 < 0 ? 0 : l - 9; start <= l && start + 9 <= 31; ++start) {
            const uint32_t bits = (w >> start) & 0x3FF;
            if ((bits == 0 || bits == 0x3FF) && start < l && start + 9 > l)
                mask |= 1u << l;
        }
    }
    return mask;
}

// The 40 key words of Key (16 to 56 bytes, whole words).
inline void ExpandMarsSecondRound(const std::vector<uint8_t>& key, uint32_t* k)
{
    const int n = static_cast<int>(key.size() / 4);
    uint32_t t[15] = {};
    for (int i = 0; i < n; ++i)
        std::memcpy(&t[i], &key[4 * i], 4);
    t[n] = static_cast<uint32_t>(n);
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 15; ++i)
            t[i] ^= std::rotl(t[(i + 8) % 15] ^ t[(i + 13) % 15], 3) ^ static_cast<uint32_t>(4 * i + j);
        for (int round = 0; round < 4; ++round)
            for (int i = 0; i < 15; ++i)
                t[i] = std::rotl(t[i] + mars::kS[t[(i + 14) % 15] & 511], 9);
        for (int i = 0; i < 10; ++i)
            k[10 * j + i] = t[(4 * i) % 15];
    }
    for (int i = 5; i <= 35; i += 2) {
        const uint32_t w = k[i] | 3;
        const uint32_t p = std::rotl(mars::kS[265 + (k[i] & 3)], static_cast<int>(k[i - 1] & 31));
        k[i] = w ^ (p & MarsRunMask(w));
    }
}

} // namespace morvel::ciphertest

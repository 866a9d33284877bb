#pragma once
// The two byte-swap routines of the library: one for processors without the
// byte-swap instruction (family 3) and one with it. Both give the same words;
// the library start chooses one by processor family for SwapDwordArray.

#include <cstdint>

namespace morvel {

struct TByteSwapRoutines {
    uint32_t (*Word)(uint32_t value) noexcept;
    // Count words, from the last one down; Source and Dest may be the same.
    void (*Array)(const void* source, void* dest, int64_t count) noexcept;
};

// The routines for a processor family: below 4 the exchange-and-rotate
// sequence, else the byte-swap instruction.
const TByteSwapRoutines& ByteSwapRoutinesFor(int32_t family) noexcept;

// Makes the routines for Family the ones SwapDwordArray uses; until then it
// uses those of family 3, which run everywhere.
void ChooseByteSwapRoutines(int32_t family) noexcept;
const TByteSwapRoutines& CurrentByteSwapRoutines() noexcept;

} // namespace morvel

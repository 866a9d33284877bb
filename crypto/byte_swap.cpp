/*
 * Two ways of reversing a word's bytes, each with a matching array routine, and an atomic pointer
 * that selects the pair SwapDwordArray runs. The pointer starts on the rotation pair, and
 * ChooseByteSwapRoutines may switch it at any time; both tables are constants, so any thread sees
 * a complete pair.
 */
#include "crypto/byte_swap.h"

#include <atomic>
#include <cstring>

#include "crypto/bit_ops.h"
#include "crypto/buffer_utils.h"

namespace morvel {

namespace {

// Exchange the low two bytes, rotate by 16, exchange the low two again: what
// a processor without the byte-swap instruction does, here on both halves.
uint32_t SwapWordByRotation(uint32_t value) noexcept
{
    const uint32_t rotated = RotateLeft(value, 16);
    // Example: 0x11223344 rotates to 0x33441122, and swapping the bytes within each half gives
    // 0x44332211.
    return ((rotated & 0x00FF00FFu) << 8) | ((rotated >> 8) & 0x00FF00FFu);
}

uint32_t SwapWordByInstruction(uint32_t value) noexcept
{
    return __builtin_bswap32(value);
}

template <uint32_t (*Swap)(uint32_t) noexcept>
void SwapArray(const void* source, void* dest, int64_t count) noexcept
{
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    for (int64_t k = count - 1; k >= 0; --k) {
        uint32_t word;
        // memcpy allows unaligned arrays; each word is read before its slot is written, so
        // in-place swapping works.
        std::memcpy(&word, in + 4 * k, 4);
        word = Swap(word);
        std::memcpy(out + 4 * k, &word, 4);
    }
}

constexpr TByteSwapRoutines kRotation = {SwapWordByRotation, SwapArray<SwapWordByRotation>};
constexpr TByteSwapRoutines kInstruction = {SwapWordByInstruction, SwapArray<SwapWordByInstruction>};

std::atomic<const TByteSwapRoutines*> gCurrent{&kRotation};

} // namespace

const TByteSwapRoutines& ByteSwapRoutinesFor(int32_t family) noexcept
{
    // Every family below 4, including 0 and negative values, gets the rotation pair.
    return family < 4 ? kRotation : kInstruction;
}

void ChooseByteSwapRoutines(int32_t family) noexcept
{
    gCurrent.store(&ByteSwapRoutinesFor(family), std::memory_order_release);
}

const TByteSwapRoutines& CurrentByteSwapRoutines() noexcept
{
    return *gCurrent.load(std::memory_order_acquire);
}

void SwapDwordArray(const void* source, void* dest, int64_t count) noexcept
{
    CurrentByteSwapRoutines().Array(source, dest, count);
}

} // namespace morvel

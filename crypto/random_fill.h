#pragma once
// The library's quick random fill. It is not a cryptographic generator: it
// feeds chaining registers for wiping and the overwriting of released
// passwords, where unpredictability of each byte is not what matters.

#include <cstdint>
#include <string>

namespace morvel {

// For each byte: Seed := ((Seed XOR byte in its low 8 bits) * 134775813 + 1)
// mod 2^32, byte := Seed shr 24. Returns the final Seed; a null Buffer
// returns Seed.
uint32_t LcgFill(uint32_t seed, void* buffer, int64_t size) noexcept;

// Milliseconds since midnight (UTC) plus the two halves of the monotonic
// nanosecond counter.
uint32_t TimeSeed() noexcept;

// LcgFill from a seed drawn from the kernel's random source (the time seed
// when that is unavailable); the previous contents of the buffer are mixed in.
void FillRandom(void* buffer, int64_t size) noexcept;

// Overwrites a non-empty string's bytes with FillRandom, then empties it and
// returns its storage.
void WipeString(std::string& text) noexcept;

} // namespace morvel

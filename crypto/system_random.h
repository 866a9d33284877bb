#pragma once
// Random bytes from the kernel, for everything that protects data: vectors,
// salts and the seeds of wiping runs. The library's quick fill
// (crypto/random_fill.h) stretches one 32-bit seed and is not enough there.

#include <cstdint>

namespace morvel {

// Size bytes from getrandom. Falls back to FillRandom only on a kernel
// without the call.
void FillSystemRandom(void* buffer, int64_t size) noexcept;

// Four such bytes as a number.
uint32_t SystemRandom32() noexcept;

} // namespace morvel

/*
 * Overwrites memory with a linear congruential stream whose state also absorbs each byte it
 * replaces. FillRandom seeds that stream from getrandom or, when that fails, from the clocks.
 * WipeString uses FillRandom to scramble a string's bytes before emptying it.
 */
#include "crypto/random_fill.h"

#include <sys/random.h>

#include <ctime>

#include "crypto/secure_buffer.h"

namespace morvel {

uint32_t LcgFill(uint32_t seed, void* buffer, int64_t size) noexcept
{
    if (!buffer)
        return seed;
    auto* p = static_cast<uint8_t*>(buffer);
    for (int64_t k = 0; k < size; ++k) {
        // Each old byte enters the state before the step, so the output depends on the prior
        // contents; seed 0 over two zero bytes gives state 1 then 134775814, writing 0 then 8.
        seed = (seed ^ p[k]) * 134775813u + 1u;
        p[k] = static_cast<uint8_t>(seed >> 24);
    }
    return seed;
}

uint32_t TimeSeed() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // This stays below 86,400,000, so it fits in 32 bits.
    const auto msOfDay = static_cast<uint32_t>((now.tv_sec % 86400) * 1000 + now.tv_nsec / 1000000);
    timespec counter{};
    clock_gettime(CLOCK_MONOTONIC, &counter);
    const uint64_t ticks = uint64_t(counter.tv_sec) * 1000000000u + uint64_t(counter.tv_nsec);
    // The low half with its carry into the high half, as a 64-bit addition.
    const uint64_t sum = uint64_t(msOfDay) + (ticks & 0xFFFFFFFFu);
    // Here sum >> 32 is 0 or 1, and the three terms add modulo 2^32.
    return static_cast<uint32_t>(sum) + static_cast<uint32_t>(sum >> 32) + static_cast<uint32_t>(ticks >> 32);
}

void FillRandom(void* buffer, int64_t size) noexcept
{
    uint32_t seed = 0;
    // A failed or short read, such as before the kernel pool is ready under GRND_NONBLOCK, falls
    // back to the clocks.
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
        seed = TimeSeed();
    LcgFill(seed, buffer, size);
    // Clears the local copy of the seed; LcgFill's final state is discarded.
    SecureWipe(&seed, sizeof seed);
}

void WipeString(std::string& text) noexcept
{
    if (text.empty())
        return;
    // data() is writable since C++17, and the bytes are scrambled here because clear only resets
    // the size; shrink_to_fit is a non-binding request.
    FillRandom(text.data(), static_cast<int64_t>(text.size()));
    text.clear();
    text.shrink_to_fit();
}

} // namespace morvel

#include "crypto/system_random.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "crypto/random_fill.h"
#include "crypto/secure_buffer.h"

namespace morvel {

void FillSystemRandom(void* buffer, int64_t size) noexcept
{
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        // Requests of up to 256 bytes are never cut short once the pool is
        // ready; larger ones may be, so they are split.
        const ssize_t n = getrandom(p, static_cast<std::size_t>(std::min<int64_t>(size, 256)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FillRandom(p, size);
            return;
        }
        p += n;
        size -= n;
    }
}

uint32_t SystemRandom32() noexcept
{
    uint32_t value = 0;
    FillSystemRandom(&value, sizeof value);
    return value;
}

} // namespace morvel

#include "app/wiping_heap.h"

#include <malloc.h>

#include <cstring>

extern "C" {
// The C library's own allocator under the names it exports for this use.
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
}

namespace morvel {

void WipingFree(void* block) noexcept
{
    if (block == nullptr)
        return;
    ::explicit_bzero(block, ::malloc_usable_size(block));
    __libc_free(block);
}

// A block that grows is moved by hand: the C library's own move would free
// the old block without wiping it.
void* WipingRealloc(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
        return __libc_malloc(size);
    if (size == 0) {
        WipingFree(block);
        return nullptr;
    }
    const std::size_t usable = ::malloc_usable_size(block);
    if (size <= usable)
        return block;
    void* moved = __libc_malloc(size);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, usable);
    WipingFree(block);
    return moved;
}

} // namespace morvel

// Every library of the process (the toolkit, the C++ runtime) frees through
// these.
extern "C" void free(void* block) noexcept
{
    morvel::WipingFree(block);
}

extern "C" void* realloc(void* block, std::size_t size) noexcept
{
    return morvel::WipingRealloc(block, size);
}

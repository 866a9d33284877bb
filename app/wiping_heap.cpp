#include "app/wiping_heap.h"

#include <malloc.h>

#include <cstring>

extern "C" {
// The C library's own allocator under the names it exports for this use.
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_realloc(void* block, std::size_t size);
}

namespace morvel {

namespace {

// A large block has a mapping of its own (the flag in the size word before
// it): released, its pages go back to the system, and moved, they are
// remapped, so nothing of it stays in the process to wipe.
bool ownMapping(const void* block) noexcept
{
    constexpr std::size_t kMappedFlag = 2;
    return (static_cast<const std::size_t*>(block)[-1] & kMappedFlag) != 0;
}

} // namespace

void WipingFree(void* block) noexcept
{
    if (block == nullptr)
        return;
    if (!ownMapping(block))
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
    if (ownMapping(block))
        return __libc_realloc(block, size);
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

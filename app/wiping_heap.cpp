#include "app/wiping_heap.h"

#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

extern "C" {
// The C library's own allocator under the names it exports for this use.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
void* __libc_realloc(void* block, std::size_t size);
}

namespace morvel {

namespace {

// Blocks from at least this size have a mapping of their own.
constexpr int kOwnMappingFrom = 128 * 1024;

enum class THeap { Unknown, Checking, Own, Other };

std::atomic<THeap> gHeap{THeap::Unknown};
void (*gOtherFree)(void*) = nullptr;
void* (*gOtherRealloc)(void*, std::size_t) = nullptr;

// The names the process binds malloc and its kin to are the C library's
// own unless a preloaded library brings an allocator of its own.
bool libraryAllocator()
{
    return reinterpret_cast<void*>(&::malloc) == reinterpret_cast<void*>(&__libc_malloc) &&
           reinterpret_cast<void*>(&::calloc) == reinterpret_cast<void*>(&__libc_calloc) &&
           reinterpret_cast<void*>(&::memalign) == reinterpret_cast<void*>(&__libc_memalign);
}

// The version the program's own references to the allocator carry. The C
// library's checking allocator exports its functions under it alone, which
// a look-up without a version does not see.
#if defined(__x86_64__)
constexpr const char* kAllocatorVersion = "GLIBC_2.2.5";
#elif defined(__aarch64__)
constexpr const char* kAllocatorVersion = "GLIBC_2.17";
#elif defined(__i386__)
constexpr const char* kAllocatorVersion = "GLIBC_2.0";
#else
constexpr const char* kAllocatorVersion = nullptr;
#endif

// The definition after this program's own, as a reference from a library
// is bound.
void* nextSymbol(const char* name)
{
    if (kAllocatorVersion != nullptr)
        if (void* versioned = ::dlvsym(RTLD_NEXT, name, kAllocatorVersion))
            return versioned;
    return ::dlsym(RTLD_NEXT, name);
}

THeap heap()
{
    const THeap known = gHeap.load(std::memory_order_acquire);
    if (known == THeap::Own || known == THeap::Other || known == THeap::Checking)
        return known;
    gHeap.store(THeap::Checking, std::memory_order_relaxed);
    if (libraryAllocator()) {
        // The threshold left to itself rises to the size of the largest
        // block freed (up to 32 MiB); fixed, a large block keeps its own
        // mapping, which is gone when freed and grows by remapping instead
        // of a copy.
        ::mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
        gHeap.store(THeap::Own, std::memory_order_release);
        return THeap::Own;
    }
    // Its blocks are not the C library's: they go back to it as they came.
    gOtherFree = reinterpret_cast<void (*)(void*)>(nextSymbol("free"));
    gOtherRealloc = reinterpret_cast<void* (*)(void*, std::size_t)>(nextSymbol("realloc"));
    static const char kNote[] = "Morvel: another memory allocator is in use; freed memory is not wiped.\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
    gHeap.store(THeap::Other, std::memory_order_release);
    return THeap::Other;
}

// Checked before any library of the program starts, while the process has
// one thread.
[[gnu::used, gnu::section(".preinit_array")]] void (*const gCheckAtStart)() = [] { heap(); };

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
    switch (heap()) {
    case THeap::Own:
        break;
    case THeap::Other:
        gOtherFree(block);
        return;
    default:
        // Freed by the look-up of the other allocator: whose block it is
        // cannot be told, so it stays.
        return;
    }
    if (!ownMapping(block))
        ::explicit_bzero(block, ::malloc_usable_size(block));
    __libc_free(block);
}

// A block grows in place while its usable size holds the new size, and a
// block with a mapping of its own is remapped; any other block that
// outgrows its room moves by hand: the C library's own move would free the
// old block without wiping it.
void* WipingRealloc(void* block, std::size_t size) noexcept
{
    switch (heap()) {
    case THeap::Own:
        break;
    case THeap::Other:
        return gOtherRealloc(block, size);
    default:
        // Only the look-up of the other allocator could ask, and it does not
        // grow blocks: a failed allocation is the one safe answer.
        return nullptr;
    }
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

#include "app/wiping_heap.h"

#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

extern "C" {
// The C library's own allocator under the names it exports for this use.
void* __libc_malloc(std::size_t size);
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

// The library that defines Function as the process binds it.
const void* definingLibrary(const void* function)
{
    Dl_info info{};
    return ::dladdr(function, &info) != 0 ? info.dli_fbase : nullptr;
}

// Malloc and its kin are the C library's own unless a preloaded library
// brings an allocator of its own. Told by the library that defines them (the
// one that defines the C library's version, which no allocator does), not
// by address: an allocator may take the C library's own names for them too.
bool libraryAllocator()
{
    const void* const cLibrary = definingLibrary(reinterpret_cast<const void*>(&::gnu_get_libc_version));
    const void* const allocation[] = {
        reinterpret_cast<const void*>(&::malloc), reinterpret_cast<const void*>(&::calloc),
        reinterpret_cast<const void*>(&::memalign), reinterpret_cast<const void*>(&::aligned_alloc),
        reinterpret_cast<const void*>(&::posix_memalign)};
    return cLibrary != nullptr && std::ranges::all_of(allocation, [cLibrary](const void* function) {
               return definingLibrary(function) == cLibrary;
           });
}

// The version the C library's checking allocator exports its functions
// under, and under it alone: a look-up without a version passes them by.
#if defined(__x86_64__)
constexpr const char* kAllocatorVersion = "GLIBC_2.2.5";
#elif defined(__aarch64__)
constexpr const char* kAllocatorVersion = "GLIBC_2.17";
#elif defined(__i386__)
constexpr const char* kAllocatorVersion = "GLIBC_2.0";
#else
constexpr const char* kAllocatorVersion = nullptr;
#endif

// Name as the library that defines the malloc the process calls defines it.
// The next definition after the program's own is the one its libraries
// bind; which of the versioned and the plain look-up reaches the allocator's
// depends on how it exports its names (the other one may reach the C
// library's), so only an answer inside the allocator's library counts.
// (Opened for a handle of its own this early, it would have its libraries
// started before the C library holds the environment.)
void* allocatorSymbol(const void* allocator, const char* name)
{
    const auto inAllocator = [allocator](void* symbol) {
        return symbol != nullptr && definingLibrary(symbol) == allocator;
    };
    if (kAllocatorVersion != nullptr)
        if (void* versioned = ::dlvsym(RTLD_NEXT, name, kAllocatorVersion); inAllocator(versioned))
            return versioned;
    void* plain = ::dlsym(RTLD_NEXT, name);
    return inAllocator(plain) ? plain : nullptr;
}

void say(const char* text) noexcept
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// The free and realloc of the allocator whose malloc the process calls: its
// blocks go back to it as they came. Without them no block could be
// released safely, so the program does not start.
void takeOtherAllocator()
{
    const void* const allocator = definingLibrary(reinterpret_cast<const void*>(&::malloc));
    gOtherFree = reinterpret_cast<void (*)(void*)>(allocatorSymbol(allocator, "free"));
    gOtherRealloc = reinterpret_cast<void* (*)(void*, std::size_t)>(allocatorSymbol(allocator, "realloc"));
    if (allocator == nullptr || gOtherFree == nullptr || gOtherRealloc == nullptr) {
        say("Morvel: the memory allocator in use has no free or realloc of its own; the program cannot run with "
            "it.\n");
        ::_exit(EXIT_FAILURE);
    }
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
    takeOtherAllocator();
    say("Morvel: another memory allocator is in use; freed memory is not wiped.\n");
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
        // Freed while the allocator is told or looked up: whose block it is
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
        // Only the look-up of the allocator could ask, and it does not grow
        // blocks: a failed allocation is the one safe answer.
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

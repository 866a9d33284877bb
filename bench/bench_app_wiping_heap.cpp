// What the program's wiping heap costs: a block released through the C
// library's own free against one wiped first, and a block grown step by step
// through the C library's realloc against the wiping move.

#include "app/wiping_heap.h"

#include <benchmark/benchmark.h>

#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

using morvel::WipingFree;
using morvel::WipingRealloc;

template <void (*Release)(void*) noexcept>
void FreeBlock(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* block = __libc_malloc(size);
        std::memset(block, 'x', size); // a block in use holds data
        benchmark::DoNotOptimize(block);
        Release(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void PlainFree(void* block) noexcept
{
    __libc_free(block);
}

void* PlainRealloc(void* block, std::size_t size) noexcept
{
    return __libc_realloc(block, size);
}

// A text read in pieces: the buffer grows by half each time up to Size.
template <void* (*Grow)(void*, std::size_t) noexcept, void (*Release)(void*) noexcept>
void GrowBlock(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* block = nullptr;
        for (std::size_t n = 64; n < size; n += n / 2) {
            block = Grow(block, n);
            std::memset(block, 'x', n);
        }
        benchmark::DoNotOptimize(block);
        Release(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(FreeBlock<PlainFree>)->Name("Free/libc")->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK(FreeBlock<WipingFree>)->Name("Free/wiping")->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK(GrowBlock<PlainRealloc, PlainFree>)->Name("Grow/libc")->RangeMultiplier(16)->Range(4096, 16 << 20);
BENCHMARK(GrowBlock<WipingRealloc, WipingFree>)->Name("Grow/wiping")->RangeMultiplier(16)->Range(4096, 16 << 20);

} // namespace

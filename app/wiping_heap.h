#pragma once
// Freed heap blocks keep nothing: the program's free and realloc wipe every
// block before the allocator takes it back. Plain text passes through many
// hands that free it without wiping (the text pane's document, the engine's
// strings, toolkit temporaries), and the allocator would hand the old bytes
// out again or leave them in pages that may be swapped out. Linked into the
// program only (a sanitizer brings its own allocator).
//
// It knows the C library's allocator only. When another one is preloaded,
// every call passes through to it unchanged and the start says so once on
// stderr.

#include <cstddef>

namespace morvel {

// The wiping release itself, for the benchmark that measures what it costs.
void WipingFree(void* block) noexcept;
void* WipingRealloc(void* block, std::size_t size) noexcept;

} // namespace morvel

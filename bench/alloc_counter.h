// Heap allocations made by the calling thread, counted by the benchmark binary's own malloc
// family (which forwards to the C library's). A read that allocates shows up here whoever made
// the call: a module, the runtime, or a library under it.
#pragma once

#include <cstdint>

namespace monrd::bench {

// False in builds where a sanitizer owns malloc: the count is then not kept.
bool allocations_counted() noexcept;

// Allocations (malloc, calloc, realloc, the aligned ones, and operator new through them) made by
// this thread so far.
std::uint64_t thread_allocations() noexcept;

}  // namespace monrd::bench

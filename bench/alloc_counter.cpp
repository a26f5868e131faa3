// The malloc family of the benchmark binary. Defined in the executable, these take precedence
// over the C library's for every caller in the process (the modules and the libraries included);
// each counts the call in a thread-local counter and hands it to glibc's own entry points.
#include "alloc_counter.h"

#include <cerrno>
#include <cstddef>

#ifndef MONRD_BENCH_NO_ALLOC_HOOK

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);
}

namespace {
// Constant-initialised and in the executable's own TLS block, so that touching it never
// allocates (which would recurse).
thread_local std::uint64_t t_allocations = 0;

bool power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }
}  // namespace

extern "C" {

void *malloc(std::size_t size)
{
    ++t_allocations;
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    ++t_allocations;
    return __libc_calloc(count, size);
}

void *realloc(void *block, std::size_t size)
{
    ++t_allocations;
    return __libc_realloc(block, size);
}

void free(void *block) { __libc_free(block); }

void *memalign(std::size_t alignment, std::size_t size)
{
    ++t_allocations;
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    ++t_allocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t size)
{
    // The alignment must be a power of two and a multiple of a pointer's size.
    if (!power_of_two(alignment) || alignment % sizeof(void *) != 0)
        return EINVAL;
    ++t_allocations;
    void *block = __libc_memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

}  // extern "C"

namespace monrd::bench {
bool allocations_counted() noexcept { return true; }
std::uint64_t thread_allocations() noexcept { return t_allocations; }
}  // namespace monrd::bench

#else

namespace monrd::bench {
bool allocations_counted() noexcept { return false; }
std::uint64_t thread_allocations() noexcept { return 0; }
}  // namespace monrd::bench

#endif

#include "jobs.h"

#include <sched.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace monread {

namespace {

// The cores this process may run on: under taskset, a container's CPU set or a benchmark's
// pinning that is fewer than the machine has, and more threads than that only cost memory.
std::size_t usable_cores()
{
    for (int size = 1024; size <= (1 << 16); size *= 2) {
        cpu_set_t *set = CPU_ALLOC(size);
        if (set == nullptr)
            break;
        std::size_t bytes = CPU_ALLOC_SIZE(size);
        int got = ::sched_getaffinity(0, bytes, set);
        int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0)
            return count > 0 ? static_cast<std::size_t>(count) : 1;
        if (errno != EINVAL)
            break;
    }
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace

std::size_t jobs_for(std::size_t asked, int fd)
{
    if (asked != 0)
        return asked;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < kParallelFromBytes)
        return 1;
    return usable_cores();
}

std::size_t chunk_bytes()
{
    const char *text = std::getenv("MONREAD_CHUNK_BYTES");
    if (text == nullptr || *text == '\0')
        return kChunkBytes;
    char *end = nullptr;
    unsigned long long n = std::strtoull(text, &end, 10);
    return *end == '\0' && n > 0 && n <= (std::size_t{1} << 30) ? static_cast<std::size_t>(n) : kChunkBytes;
}

}  // namespace monread

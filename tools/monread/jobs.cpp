#include "jobs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <thread>

namespace monread {

std::size_t jobs_for(std::size_t asked, int fd)
{
    if (asked != 0)
        return asked;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) < kParallelFromBytes)
        return 1;
    unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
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

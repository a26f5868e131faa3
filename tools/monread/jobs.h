// How many threads read a file's lines or rows, and in chunks of what size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace monread {

// Without -j, a regular file at least this large is read on every core the process may run on; anything smaller, or
// a pipe (whose reader may be waiting for each line), on one thread. Two chunks: a file of one
// chunk gains nothing, and of 15 cores' lines 1 MiB took 50 ms on one thread and 58 on all, 2 MiB
// 105 and 62 ms, 4 MiB 185 and 61 ms (medians of 5, on a loaded machine).
constexpr std::uint64_t kParallelFromBytes = std::uint64_t{2} << 20;

// The chunk each thread takes at a time. MONREAD_CHUNK_BYTES in the environment sets another
// (the tests split small inputs into many chunks with it).
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// asked: the -j given, or 0 for none; fd: the input.
std::size_t jobs_for(std::size_t asked, int fd);
std::size_t chunk_bytes();

}  // namespace monread

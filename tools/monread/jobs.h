// How many threads read a file's lines or rows, and in chunks of what size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace monread {

// Without -j, a regular file at least this large is read on every core; anything smaller, or
// a pipe (whose reader may be waiting for each line), on one thread. Below it the threads'
// start and the chunking cost more than they gain (bench/monread_jobs.sh measures it).
constexpr std::uint64_t kParallelFromBytes = std::uint64_t{4} << 20;

// The chunk each thread takes at a time. MONREAD_CHUNK_BYTES in the environment sets another
// (the tests split small inputs into many chunks with it).
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// asked: the -j given, or 0 for none; fd: the input.
std::size_t jobs_for(std::size_t asked, int fd);
std::size_t chunk_bytes();

}  // namespace monread

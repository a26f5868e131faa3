// The lines of an input in chunks of whole lines, for reading on several threads: each chunk
// ends at a "\n" (or the end of the input), and a line is cut exactly as LineReader cuts it,
// so that the lines of the chunks are the lines LineReader gives, one for one.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chunk_input.h"

namespace monread {

// LineReader's defaults: a line is whole when shorter than its buffer, else its first
// kLongLineKept bytes stand for it.
constexpr std::size_t kWholeLineBytes = std::size_t{1} << 20;
constexpr std::size_t kLongLineKept = 4096;

// One chunk's input: whole lines, or the start of one long line with its whole size.
struct LineChunkInput {
    std::string bytes;
    bool long_line = false;
    std::size_t long_size = 0;   // the long line's size without its "\n" and one "\r" before it
    std::uint64_t end_offset = 0;  // bytes of the input up to the end of this chunk
};

class LineChunker {
public:
    LineChunker(int fd, std::size_t chunk_bytes) : input_(fd), chunk_(chunk_bytes < 1 ? 1 : chunk_bytes) {}

    // A read interrupted while *flag is not 0 ends the input there: the whole lines read so far
    // make the last chunk, the line begun is dropped.
    void stop_when(const volatile std::sig_atomic_t &flag) noexcept { input_.stop_when(flag); }

    // The next chunk into chunk; false at the end of the input, on a read error or once stopped.
    bool next(LineChunkInput &chunk);
    int error() const noexcept { return input_.error(); }

private:
    bool take_long_line(LineChunkInput &chunk);

    ChunkInput input_;
    std::size_t chunk_;
    std::string carry_;  // the start of the line after the last chunk
};

// Where a line of a chunk is read: the line without one "\r" before its "\n", or for a long line
// its first kLongLineKept bytes and its size (LineReader's rule). raw is the line before "\n".
struct ChunkLine {
    std::string_view text;
    std::size_t size;
};
inline ChunkLine chunk_line(std::string_view raw) noexcept
{
    bool cr = !raw.empty() && raw.back() == '\r';
    if (raw.size() >= kWholeLineBytes)
        return {raw.substr(0, kLongLineKept), raw.size() - cr};
    raw.remove_suffix(cr);
    return {raw, raw.size()};
}

}  // namespace monread

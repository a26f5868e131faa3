// The rows of a delimited file in chunks of whole rows, for parsing on several threads. A chunk
// ends at a line break outside quotes, found by counting the quotes before it: a row boundary
// is never guessed, whatever line breaks the quoted fields hold. Each chunk begins where a
// parse of the input from its start would be at the start of a row, until the first malformed
// byte, where the parse of that chunk fails as a parse of the whole input would.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chunk_input.h"

namespace monread {

struct TableChunkInput {
    std::string bytes;
    // No row boundary was found in kUncutChunks chunks: the chunk ends inside a row, and where the
    // next row begins is known only to a parse that goes on from here.
    bool cut = false;
    std::uint64_t end_offset = 0;  // bytes of the input up to the end of this chunk
};

// Where the last row boundary of bytes is (bytes begins at one): after the last "\n", or "\r"
// not followed by "\n", that an even number of quotes comes before; 0 for none. skip: bytes at
// the start that are no part of any field (a byte-order mark).
std::size_t last_row_boundary(std::string_view bytes, char quote, std::size_t skip = 0) noexcept;

class TableChunker {
public:
    // A chunk without a boundary grows to this many chunks before it is handed on cut; rows
    // this long are rare, and a parse of one goes on in one piece, with flat memory.
    static constexpr std::size_t kUncutChunks = 4;
    static constexpr std::size_t kFirstChunkBytes = std::size_t{64} << 10;

    TableChunker(int fd, char quote, std::size_t chunk_bytes)
        : input_(fd), quote_(quote), chunk_(chunk_bytes < 1 ? 1 : chunk_bytes)
    {
    }
    void stop_when(const volatile std::sig_atomic_t &flag) noexcept { input_.stop_when(flag); }

    // The next chunk; false at the end of the input, or after a read error or a stop (the rows
    // read whole before either make the last chunk).
    bool next(TableChunkInput &chunk);
    int error() const noexcept { return input_.error(); }
    bool stopped() const noexcept { return input_.stopped(); }

private:
    ChunkInput input_;
    char quote_;
    std::size_t chunk_;
    std::string carry_;  // the start of the row after the last chunk
    bool first_ = true;
};

}  // namespace monread

#include "table_chunks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "csv_parser.h"

namespace monread {

namespace {

// How many bytes of text are c, eight at a time: the main thread counts every byte of the input
// while the others parse it, so this is what bounds the speed of many threads.
std::size_t count_byte(std::string_view text, char c) noexcept
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(c);
    std::size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        std::uint64_t v = word ^ pattern;  // a byte that was c is now 0
        // The high bit of each byte that is 0, and of no other (no carry crosses a byte).
        std::uint64_t zero = ~(((v & kLow7) + kLow7) | v | kLow7);
        count += static_cast<std::size_t>(std::popcount(zero));
    }
    for (; i < text.size(); ++i)
        count += text[i] == c;
    return count;
}

}  // namespace

std::size_t last_row_boundary(std::string_view bytes, char quote, std::size_t skip) noexcept
{
    if (skip > bytes.size())
        return 0;
    std::size_t quotes = count_byte(bytes.substr(skip), quote);
    // Back from the end: a line break with an even count of quotes before it is outside quotes.
    for (std::size_t i = bytes.size(); i-- > skip;) {
        char c = bytes[i];
        if (c == quote) {
            --quotes;
            continue;
        }
        bool ends_row = c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n');
        if (ends_row && quotes % 2 == 0)
            return i + 1;
    }
    return 0;
}

bool TableChunker::next(TableChunkInput &chunk)
{
    std::string &bytes = chunk.bytes;
    bytes.assign(carry_);  // into the slot's own buffer, which keeps its room from chunk to chunk
    carry_.clear();
    chunk.cut = false;
    // The mark is read past by the parse of the first chunk; it is no quote or line break.
    std::size_t skip = first_ && std::string_view(bytes).starts_with(CsvParser::kByteOrderMark) ? 3 : 0;
    // The first chunk is parsed before the others can start (its first row places the
    // columns): it is kept small.
    std::size_t target = first_ ? std::min(chunk_, kFirstChunkBytes) : chunk_;
    std::size_t boundary = 0;
    for (;;) {
        while (bytes.size() < target && !input_.ended())
            input_.read_more(bytes, target - bytes.size());
        if (first_ && skip == 0 && std::string_view(bytes).starts_with(CsvParser::kByteOrderMark))
            skip = 3;
        if (stopped()) {
            // The whole rows read are read; the row begun is dropped, and nothing more is read.
            boundary = last_row_boundary(bytes, quote_, skip);
            bytes.resize(boundary);
            first_ = false;
            chunk.end_offset = input_.offset();
            return boundary > 0;
        }
        if (input_.ended() && input_.error() == 0) {
            boundary = bytes.size();  // the rest is the last chunk, whatever it ends with
            break;
        }
        boundary = last_row_boundary(bytes, quote_, skip);
        if (boundary > 0 || input_.ended())
            break;  // after a read error, the rows up to the last boundary are all there is
        if (bytes.size() >= kUncutChunks * chunk_) {
            chunk.cut = true;
            boundary = bytes.size();
            break;
        }
        target = bytes.size() + chunk_;
    }
    first_ = false;
    carry_.assign(bytes, boundary);
    bytes.resize(boundary);
    chunk.end_offset = input_.offset() - carry_.size();
    return !bytes.empty();
}

}  // namespace monread

#include "table_chunks.h"

#include <unistd.h>

#include <cerrno>

#include "csv_parser.h"

namespace monread {

std::size_t last_row_boundary(std::string_view bytes, char quote, std::size_t skip) noexcept
{
    if (skip > bytes.size())
        return 0;
    std::size_t quotes = 0;
    for (std::size_t i = skip; i < bytes.size(); ++i)
        quotes += bytes[i] == quote;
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

std::size_t TableChunker::read_more(std::string &to, std::size_t n)
{
    std::size_t had = to.size();
    to.resize(had + n);
    std::size_t got = 0;
    while (!eof_ && got == 0) {
        if (stopped()) {
            eof_ = true;
            break;
        }
        ssize_t r = ::read(fd_, to.data() + had, n);
        if (r > 0)
            got = static_cast<std::size_t>(r);
        else if (r < 0 && errno == EINTR)
            continue;
        else {
            error_ = r < 0 ? errno : 0;
            eof_ = true;
        }
    }
    to.resize(had + got);
    offset_ += got;
    return got;
}

bool TableChunker::next(TableChunkInput &chunk)
{
    std::string &bytes = chunk.bytes;
    bytes.swap(carry_);
    carry_.clear();
    chunk.cut = false;
    // The mark is read past by the parse of the first chunk; it is no quote or line break.
    std::size_t skip = first_ && std::string_view(bytes).starts_with(CsvParser::kByteOrderMark) ? 3 : 0;
    std::size_t target = chunk_;
    std::size_t boundary = 0;
    for (;;) {
        while (bytes.size() < target && !eof_)
            read_more(bytes, target - bytes.size());
        if (first_ && skip == 0 && std::string_view(bytes).starts_with(CsvParser::kByteOrderMark))
            skip = 3;
        if (stopped()) {
            // The whole rows read are read; the row begun is dropped, and nothing more is read.
            boundary = last_row_boundary(bytes, quote_, skip);
            bytes.resize(boundary);
            first_ = false;
            chunk.end_offset = offset_;
            return boundary > 0;
        }
        if (eof_ && error_ == 0) {
            boundary = bytes.size();  // the rest is the last chunk, whatever it ends with
            break;
        }
        boundary = last_row_boundary(bytes, quote_, skip);
        if (boundary > 0 || eof_)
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
    chunk.end_offset = offset_ - carry_.size();
    return !bytes.empty();
}

}  // namespace monread

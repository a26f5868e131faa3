#include "line_chunks.h"

#include <cstring>

namespace monread {

bool LineChunker::next(LineChunkInput &chunk)
{
    std::string &bytes = chunk.bytes;
    bytes.assign(carry_);  // into the slot's own buffer, which keeps its room from chunk to chunk
    carry_.clear();
    chunk.long_line = false;
    // Until the chunk holds a "\n" past its first chunk_ bytes or the input ends. A line not
    // ended within kWholeLineBytes is long: only its start is kept.
    std::size_t target = chunk_;
    const char *newline = nullptr;
    for (;;) {
        while (bytes.size() < target && !input_.ended())
            input_.read_more(bytes, target - bytes.size());
        newline = static_cast<const char *>(::memrchr(bytes.data(), '\n', bytes.size()));
        if (input_.stopped()) {
            // The whole lines read are read; the line begun is none, and nothing more is read.
            if (newline == nullptr)
                return false;
            bytes.resize(static_cast<std::size_t>(newline - bytes.data()) + 1);
            chunk.end_offset = input_.offset();
            return true;
        }
        if (newline != nullptr || input_.ended())
            break;
        if (bytes.size() >= kWholeLineBytes)
            return take_long_line(chunk);
        target = bytes.size() + chunk_;
    }
    // After a read error what was read is the input, as LineReader has it.
    if (newline != nullptr) {
        std::size_t end = static_cast<std::size_t>(newline - bytes.data()) + 1;
        carry_.assign(bytes, end);
        bytes.resize(end);
    }
    chunk.end_offset = input_.offset() - carry_.size();
    return !bytes.empty();
}

// bytes is the start of a line with no "\n" in its first kWholeLineBytes: its size is counted up
// to its "\n", and what follows starts the next chunk.
bool LineChunker::take_long_line(LineChunkInput &chunk)
{
    std::string &bytes = chunk.bytes;
    std::size_t size = bytes.size();
    char last = bytes.back();
    bytes.resize(kLongLineKept);
    std::string more;
    for (;;) {
        more.clear();
        if (input_.read_more(more, chunk_) == 0)
            break;
        auto *newline = static_cast<const char *>(std::memchr(more.data(), '\n', more.size()));
        std::size_t count = newline != nullptr ? static_cast<std::size_t>(newline - more.data()) : more.size();
        if (count > 0)
            last = more[count - 1];
        size += count;
        if (newline != nullptr) {
            carry_.assign(more, count + 1);
            break;
        }
    }
    if (input_.stopped())
        return false;
    chunk.long_line = true;
    chunk.long_size = size - (last == '\r');
    chunk.end_offset = input_.offset() - carry_.size();
    return true;
}

}  // namespace monread

#include "line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace monread {
namespace {

std::string_view without_cr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// A buffer of one byte could never hold a line and its "\n".
std::size_t at_least_two(std::size_t size) { return size < 2 ? 2 : size; }

}  // namespace

LineReader::LineReader(int fd, std::size_t buffer_size, std::size_t kept)
    : fd_(fd), storage_(std::make_unique_for_overwrite<char[]>(at_least_two(buffer_size))),
      buffer_(storage_.get(), at_least_two(buffer_size)), kept_(kept)
{
    long_line_.reserve(kept_);
}

bool LineReader::fill()
{
    if (eof_)
        return false;
    for (;;) {
        if (stop_ != nullptr && *stop_ != 0) {
            stopped_ = eof_ = true;
            return false;
        }
        ssize_t n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        eof_ = true;
        return false;
    }
}

// The buffer is full of one line: count the rest of it, up to and over its "\n".
bool LineReader::skip_rest_of_long_line(std::size_t &size, char &last)
{
    for (;;) {
        if (begin_ == end_) {
            begin_ = end_ = 0;
            if (!fill())
                return true;  // the input ends inside the line
        }
        const char *start = buffer_.data() + begin_;
        auto *newline = static_cast<const char *>(std::memchr(start, '\n', end_ - begin_));
        std::size_t count = newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - begin_;
        if (count > 0)
            last = start[count - 1];
        size += count;
        begin_ += count;
        if (newline != nullptr) {
            ++begin_;
            return true;
        }
    }
}

bool LineReader::next_from_more(std::string_view &line, std::size_t &size)
{
    // Called when no "\n" is in what is buffered. Once stopped, what is left is no whole line.
    for (;;) {
        if (stopped_)
            return false;
        // Move what is buffered to the front and read more.
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (end_ < buffer_.size()) {
            if (fill()) {
                if (!take_buffered(line))
                    continue;
                size = line.size();
                return true;
            }
            if (end_ == 0 || stopped_)
                return false;
            line = without_cr(std::string_view(buffer_.data(), end_));
            size = line.size();
            begin_ = end_;
            return true;
        }

        // A line longer than the buffer: keep its start, count the rest.
        long_line_.assign(buffer_.data(), kept_ < end_ ? kept_ : end_);
        size = end_;
        char last = buffer_[end_ - 1];
        begin_ = end_;
        skip_rest_of_long_line(size, last);
        if (stopped_)
            return false;
        if (last == '\r')
            --size;
        line = long_line_;
        if (line.size() > size)
            line = line.substr(0, size);
        return true;
    }
}

}  // namespace monread

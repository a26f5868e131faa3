// Lines of a file descriptor through one large buffer, with no allocation per line.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace monread {

class LineReader {
public:
    // kept: how much of a line longer than the buffer is kept (a read looks at far less).
    explicit LineReader(int fd, std::size_t buffer_size = std::size_t{1} << 20,
                        std::size_t kept = 4096);

    // The next line without its "\n" and without one "\r" before it; false at the end of the
    // input (or on a read error, see error()). size is the line's whole length; line holds all
    // of it, or its first `kept` bytes when it is longer than the buffer. A last line without
    // a "\n" is a line; an input ending in "\n" has no empty line after it.
    bool next(std::string_view &line, std::size_t &size)
    {
        // Most lines are whole in the buffer: taken here, without a call.
        if (!take_buffered(line))
            return next_from_more(line, size);
        size = line.size();
        return true;
    }

    // The next lines that are whole in the buffer, up to lines.size() of them, without a read:
    // they stay valid until next() is called, and each one's size is its length. 0 when the
    // next line needs more input: next() reads it.
    std::size_t buffered(std::span<std::string_view> lines) noexcept
    {
        std::size_t n = 0;
        while (n < lines.size() && take_buffered(lines[n]))
            ++n;
        return n;
    }

    int error() const noexcept { return error_; }  // errno of a failed read, else 0

    // A read interrupted while *flag is not 0 ends the input there: next() then gives no more
    // lines, and a line begun but not ended is dropped rather than given as a whole one.
    void stop_when(const volatile std::sig_atomic_t &flag) noexcept { stop_ = &flag; }
    bool stopped() const noexcept { return stopped_; }

private:
    // The next line when its "\n" is buffered, without one "\r" before it; begin_ moves past it.
    bool take_buffered(std::string_view &line) noexcept
    {
        const char *start = buffer_.data() + begin_;
        auto *newline = static_cast<const char *>(std::memchr(start, '\n', end_ - begin_));
        if (newline == nullptr)
            return false;
        auto n = static_cast<std::size_t>(newline - start);
        begin_ += n + 1;
        n -= n > 0 && start[n - 1] == '\r';
        line = {start, n};
        return true;
    }
    bool next_from_more(std::string_view &line, std::size_t &size);  // no "\n" is buffered
    bool fill();  // reads more after end_; false at the end of the input
    bool skip_rest_of_long_line(std::size_t &size, char &last);

    int fd_;
    std::unique_ptr<char[]> storage_;  // not cleared: only the bytes read are looked at
    std::span<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    int error_ = 0;
    const volatile std::sig_atomic_t *stop_ = nullptr;
    bool stopped_ = false;
    std::size_t kept_;
    std::string long_line_;
};

}  // namespace monread

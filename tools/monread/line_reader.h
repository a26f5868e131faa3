// Lines of a file descriptor through one large buffer, with no allocation per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
    bool next(std::string_view &line, std::size_t &size);

    int error() const noexcept { return error_; }  // errno of a failed read, else 0

private:
    bool fill();  // reads more after end_; false at the end of the input
    bool skip_rest_of_long_line(std::size_t &size, char &last);

    int fd_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    int error_ = 0;
    std::size_t kept_;
    std::string long_line_;
};

}  // namespace monread

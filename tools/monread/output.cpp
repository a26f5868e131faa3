/*
 * Gathers text in a buffer that flush() empties into a descriptor, or into a string when a sink is
 * given; the first write error is kept in error_.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace monread {

Output::Output(int fd, std::size_t size) : fd_(fd), buffer_(size < 1 ? 1 : size) {}

Output::Output(std::string *sink, std::size_t size) : fd_(-1), sink_(sink), buffer_(size < 1 ? 1 : size) {}

Output::~Output() { flush(); }

void Output::append(std::string_view text)
{
    // The caller must have made sure that text fits behind used_.
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
}

void Output::write_through(std::string_view text)
{
    // Earlier text goes out first to keep the order; used_ is then 0, so a text of exactly the
    // buffer's size still fits.
    flush();
    if (text.size() <= buffer_.size())
        append(text);
    else
        write_all(text.data(), text.size());
}

bool Output::write_all(const char *data, std::size_t size)
{
    if (sink_ != nullptr) {
        sink_->append(data, size);
        return true;
    }
    // After a failure nothing more is written: the output would have a hole in it.
    while (size > 0 && error_ == 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO stands in to make error_ nonzero.
            error_ = n < 0 ? errno : EIO;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return error_ == 0;
}

bool Output::flush()
{
    bool ok = write_all(buffer_.data(), used_);
    // Emptied even after a failed write: those bytes are dropped and append() has room again.
    used_ = 0;
    return ok;
}

}  // namespace monread

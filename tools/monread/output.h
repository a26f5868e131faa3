// Standard output through one buffer, written out when full and at the end; or, for a chunk
// read on another thread, into a string the writing thread copies out in order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace monread {

class Output {
public:
    explicit Output(int fd, std::size_t size = std::size_t{1} << 16);
    // Into *sink, appended to on every flush; writing to memory never fails.
    explicit Output(std::string *sink, std::size_t size = std::size_t{1} << 16);
    ~Output();  // flushes; check flush() first to see a failure
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void write(std::string_view text)
    {
        if (text.size() > buffer_.size() - used_)
            write_through(text);
        else
            append(text);
    }
    void put(char c)
    {
        if (used_ == buffer_.size())
            flush();
        buffer_[used_++] = c;
    }
    // Where n bytes can be written straight into the buffer, or null when fewer are free (then
    // write() them, which flushes exactly as before). commit() takes the end of what was written.
    char *room(std::size_t n) noexcept
    {
        return buffer_.size() - used_ >= n ? buffer_.data() + used_ : nullptr;
    }
    void commit(const char *end) noexcept { used_ = static_cast<std::size_t>(end - buffer_.data()); }

    // The buffered bytes to the descriptor; false once a write has failed (see error()).
    bool flush();
    int error() const noexcept { return error_; }

private:
    void append(std::string_view text);
    void write_through(std::string_view text);
    bool write_all(const char *data, std::size_t size);

    int fd_;
    std::string *sink_ = nullptr;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

}  // namespace monread

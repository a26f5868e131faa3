// The reads of an input that is cut into chunks: what read() gives appended to a chunk, retried
// when a signal interrupts it, until the end of the input, a read error or a stop.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

namespace monread {

class ChunkInput {
public:
    explicit ChunkInput(int fd) noexcept : fd_(fd) {}

    // A read interrupted while *flag is not 0 ends the input there.
    void stop_when(const volatile std::sig_atomic_t &flag) noexcept { stop_ = &flag; }

    // Appends up to n bytes read to to; 0 at the end of the input (or after an error or a stop).
    std::size_t read_more(std::string &to, std::size_t n);

    bool ended() const noexcept { return ended_; }
    bool stopped() const noexcept { return stop_ != nullptr && *stop_ != 0; }
    int error() const noexcept { return error_; }  // errno of a failed read, else 0
    std::uint64_t offset() const noexcept { return offset_; }  // bytes read so far

private:
    int fd_;
    std::uint64_t offset_ = 0;
    bool ended_ = false;
    int error_ = 0;
    const volatile std::sig_atomic_t *stop_ = nullptr;
};

}  // namespace monread

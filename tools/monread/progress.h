// A one-line progress bar on standard error for long runs: bytes done of the total, rows per
// second and the time left, redrawn at most a few times a second and erased at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace monread {

enum class ProgressChoice { automatic, forced, off };

// Automatic: only when standard error is a terminal (someone watches) and the input is a regular
// file (its size is known, so there is a total). Forced: always, without a total on a pipe.
bool progress_wanted(ProgressChoice choice, bool stderr_is_terminal, bool input_is_regular_file);

// The bar's text: "[=====>    ]  48%  12.3 of 25.6 MB  1.21 M rows/s  0:11 left". total 0 is
// unknown: rows, bytes (when done is not 0 either) and rate only.
std::string progress_text(std::uint64_t done, std::uint64_t total, std::uint64_t rows, double seconds);

class ProgressBar {
public:
    using Clock = double (*)();  // seconds on a monotonic clock
    static constexpr double kRedrawSeconds = 0.25;

    ProgressBar(int fd, std::uint64_t total_bytes, Clock clock);
    ~ProgressBar() { finish(); }
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Redraws when kRedrawSeconds have passed since the last drawing (or the start).
    void update(std::uint64_t bytes_done, std::uint64_t rows);
    // Erases the bar, so that what is written next starts on a clean line.
    void finish();

    std::size_t drawings() const noexcept { return drawings_; }

private:
    void put(const std::string &text);

    int fd_;
    std::uint64_t total_;
    Clock clock_;
    double start_;
    double last_ = 0;
    std::size_t shown_ = 0;  // characters of the bar on the terminal now
    std::size_t drawings_ = 0;
};

// The steady clock in seconds.
double steady_seconds();

}  // namespace monread

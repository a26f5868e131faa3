/*
 * Builds and draws a status line that overwrites itself. update() takes running totals, drops
 * calls that come too soon after the last drawing, and otherwise has progress_text() compose the
 * line from its arguments alone. put() writes it after a carriage return, so each drawing lands on
 * the one before. The width last drawn is kept in shown_, which lets a shorter line cover a longer
 * one and finish() blank it.
 */
#include "progress.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace monread {
namespace {

constexpr int kBarCells = 20;

std::string megabytes(std::uint64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
    return text;
}

// The trailing space or prefix joins onto the caller's "rows/s": 1210000 gives "1.21 M rows/s",
// 950 gives "950 rows/s".
std::string rate(double rows_per_second)
{
    char text[32];
    if (rows_per_second >= 1e6)
        std::snprintf(text, sizeof text, "%.2f M ", rows_per_second / 1e6);
    else if (rows_per_second >= 1e3)
        std::snprintf(text, sizeof text, "%.1f k ", rows_per_second / 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f ", rows_per_second);
    return text;
}

std::string clock_time(double seconds)
{
    // Rounds to the nearest second before splitting, so 59.6 shows as 1:00 and not 0:60. seconds
    // must not be negative, as the cast is to an unsigned type.
    auto s = static_cast<std::uint64_t>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return text;
}

}  // namespace

bool progress_wanted(ProgressChoice choice, bool stderr_is_terminal, bool input_is_regular_file)
{
    switch (choice) {
    case ProgressChoice::forced:
        return true;
    case ProgressChoice::off:
        return false;
    case ProgressChoice::automatic:
        break;
    }
    return stderr_is_terminal && input_is_regular_file;
}

std::string progress_text(std::uint64_t done, std::uint64_t total, std::uint64_t rows, double seconds)
{
    double per_second = seconds > 0 ? static_cast<double>(rows) / seconds : 0;
    std::string text;
    if (total > 0) {
        // The clamp also keeps the unsigned total - done below from wrapping.
        if (done > total)
            done = total;  // a file that grew while read
        double share = static_cast<double>(done) / static_cast<double>(total);
        // Rounds down: a share of 0.48 gives 9 cells of '=' and '>' in the tenth. At a full share
        // cells is 20, which i never reaches, so no '>' is drawn.
        int cells = static_cast<int>(share * kBarCells);
        text += '[';
        for (int i = 0; i < kBarCells; ++i)
            text += i < cells ? '=' : (i == cells ? '>' : ' ');
        char percent[16];
        std::snprintf(percent, sizeof percent, "] %3d%%  ", static_cast<int>(share * 100));
        text += percent;
        text += megabytes(done) + " of " + megabytes(total) + " MB  ";
        text += rate(per_second) + "rows/s";
        if (done > 0 && seconds > 0) {
            // Assumes the average speed so far holds: 25 of 100 bytes in 10 s leaves 10 * 75 / 25
            // = 30 s.
            double left = seconds * static_cast<double>(total - done) / static_cast<double>(done);
            text += "  " + clock_time(left) + " left";
        }
    } else {
        // A pipe: what has gone by, and how fast (bytes only where the reader counts them).
        text += std::to_string(rows) + " rows  ";
        if (done > 0)
            text += megabytes(done) + " MB  ";
        text += rate(per_second) + "rows/s";
    }
    return text;
}

double steady_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// last_ starts at start_, so a run shorter than kRedrawSeconds draws nothing.
ProgressBar::ProgressBar(int fd, std::uint64_t total_bytes, Clock clock)
    : fd_(fd), total_(total_bytes), clock_(clock), start_(clock()), last_(start_)
{
}

void ProgressBar::put(const std::string &text)
{
    // Progress is a courtesy: a terminal that cannot take it changes nothing else.
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // A write may take only part of the text; the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
}

void ProgressBar::update(std::uint64_t bytes_done, std::uint64_t rows)
{
    double now = clock_();
    if (now - last_ < kRedrawSeconds)
        return;
    last_ = now;
    std::string bar = progress_text(bytes_done, total_, rows, now - start_);
    std::string line = "\r" + bar;
    if (bar.size() < shown_)
        line.append(shown_ - bar.size(), ' ');  // over the end of a longer bar before
    shown_ = bar.size();
    ++drawings_;
    put(line);
}

void ProgressBar::finish()
{
    // Makes a repeated call harmless, such as the destructor's after an explicit finish().
    if (shown_ == 0)
        return;
    // The two extra characters become the carriage returns around shown_ spaces.
    std::string blank(shown_ + 2, ' ');
    blank.front() = blank.back() = '\r';
    put(blank);
    shown_ = 0;
}

}  // namespace monread

// One batch split among threads: contiguous parts of the fields, each worked on by its own
// thread, the caller's included. Called without the GIL; the work touches no Python object.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace monrd::python {

// Fewer fields than this per thread gain less than starting the thread costs (a few
// microseconds against about 600 ns a read).
inline constexpr std::size_t kFieldsPerThread = 8192;

// How many parts a batch of n fields is cut into for at most `threads` threads (at least one).
inline std::size_t part_count(std::size_t n, std::size_t threads) noexcept
{
    return std::max<std::size_t>(1, std::min(threads, n / kFieldsPerThread));
}

// Runs work(begin, end) over the parts of [0, n), part 0 on the calling thread; returns once
// every part is done. A part that throws does not stop the others; the exception of the
// lowest part is rethrown. A thread the system refuses leaves its part to the caller.
template <class Work>
void for_each_part(std::size_t n, std::size_t threads, Work work)
{
    const std::size_t parts = part_count(n, threads);
    if (parts == 1) {
        work(std::size_t{0}, n);
        return;
    }
    auto begin = [&](std::size_t k) { return n / parts * k + std::min(k, n % parts); };
    std::vector<std::exception_ptr> failures(parts);
    auto run = [&](std::size_t k) {
        try {
            work(begin(k), begin(k + 1));
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    std::vector<std::size_t> left;  // parts no thread could be started for
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(parts - 1);
        for (std::size_t k = 1; k < parts; ++k) {
            try {
                helpers.emplace_back(run, k);
            } catch (const std::system_error &) {
                left.push_back(k);
            }
        }
        run(0);
        for (std::size_t k : left)
            run(k);
    }  // the helpers are joined here
    for (const std::exception_ptr &failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace monrd::python

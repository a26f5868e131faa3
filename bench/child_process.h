// A program of the build run as its own process, pinned to the core this thread runs on, with
// its standard output into a file: what the monread benchmarks time.
#pragma once

#include <string>
#include <vector>

namespace monrd::bench {

struct ChildRun {
    double wall_seconds = 0;
    double cpu_seconds = 0;  // user and system time of the child
    long max_rss_kb = 0;     // its peak resident memory, as last seen while it ran
    int status = -1;
};

ChildRun run_pinned(const std::vector<std::string> &argv, const std::string &output);

}  // namespace monrd::bench

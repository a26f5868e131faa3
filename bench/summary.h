// A console reporter that, after the usual output, prints the run's results as tables: each
// read column with its rate, time and correctness, the ratios between the columns (taken from
// this one run, since the machines are noisy) against their targets, and the throughput runs.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace monrd::bench {

// Names the throughput benchmarks report under, and their counters.
inline constexpr const char *kThreadsBenchmark = "threads/api_read";
inline constexpr const char *kPerThreadCounter = "reads_per_thread_per_s";
inline constexpr const char *kMonreadBenchmark = "monread/lines";
inline constexpr const char *kBaselineBenchmark = "baseline/lines";  // the plain C++ line baseline
inline constexpr const char *kLinesCounter = "lines_per_s";            // per CPU second
inline constexpr const char *kWallLinesCounter = "wall_lines_per_s";  // per second of the clock

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // color: colored console output, as for a terminal.
    explicit SummaryReporter(bool color)
        : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    struct Result {
        double rate = 0;  // per second; what the run is ranked by
        std::map<std::string, double> counters;
    };
    std::map<std::string, std::vector<Result>> results_;  // by name, one per repetition
    std::map<int, std::vector<Result>> per_thread_;       // API reads by number of threads

    static const Result *median(const std::vector<Result> &runs);
    const Result *median(const std::string &name) const;
    void print_reads() const;
    void print_prepared() const;
    void print_threads() const;
    void print_monread() const;
};

}  // namespace monrd::bench

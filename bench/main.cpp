// One binary for every benchmark; after Google Benchmark's own output it prints the summary
// tables (summary.h). Takes Google Benchmark's flags, e.g. --benchmark_filter=read/.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "corpus.h"
#include "csv_benchmarks.h"
#include "prepared_benchmarks.h"
#include "read_benchmarks.h"
#include "summary.h"
#include "throughput_benchmarks.h"

int main(int argc, char **argv)
{
    try {
        monrd::bench::use_build_locales_where_missing();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        monrd::bench::register_read_benchmarks();
        monrd::bench::register_prepared_benchmarks();
        monrd::bench::register_throughput_benchmarks();
        monrd::bench::register_csv_benchmarks();
        monrd::bench::SummaryReporter reporter(isatty(STDOUT_FILENO) != 0);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "monrd_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

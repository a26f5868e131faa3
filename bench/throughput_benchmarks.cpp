// Throughput. "threads/api_read": reads through the C++ API from 1, 2, 4 ... threads at once,
// each thread walking the mixed corpus (all four locales, local-symbol texts) from its own
// starting point; reported per thread. "monread/lines/<locale>": the monread tool run as its own
// process, pinned to one core, on a file of a million lines; its output is checked against the
// corpus after each run, outside the time. "baseline/lines/<locale>": the plain C++ line
// baseline (line_baseline.cpp) the same way, on the same amounts written as plain numbers.
#include "throughput_benchmarks.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "alloc_counter.h"
#include "child_process.h"
#include "corpus.h"
#include "prepared_benchmarks.h"
#include "monrd/monrd.h"
#include "skip_on_error.h"
#include "summary.h"

namespace monrd::bench {
namespace {

// What is measured here is the host's read path: every read strict, as in the tables.
const ReadOptions kStrict{Mode::strict, false};

// --- reads from many threads through the API -------------------------------------------------

struct ApiCorpus {
    Runtime &runtime = shared_runtime();
    std::vector<InputFormat> formats;  // per corpus locale
    std::vector<Locale> locales;
    struct Job {
        std::size_t locale;
        std::string_view text;
        double expected;
    };
    std::vector<Job> jobs;  // the locales interleaved, amount by amount

    ApiCorpus()
    {
        std::size_t n = corpus_locales().size();
        for (std::size_t i = 0; i < n; ++i) {
            const LocaleCorpus &c = corpus(i);
            formats.push_back(runtime.input_format("NLMNL" + c.currency));
            locales.push_back(runtime.locale(c.name));
        }
        jobs.reserve(n * kAmountsPerLocale);
        for (std::size_t k = 0; k < kAmountsPerLocale; ++k)
            for (std::size_t i = 0; i < n; ++i) {
                const Amount &a = corpus(i).amounts[k];
                jobs.push_back({i, a.local, a.local_value});
            }
    }
};

const ApiCorpus &api_corpus()
{
    static const ApiCorpus *made = new ApiCorpus;  // kept: the modules stay entered with it
    return *made;
}

void api_threads(benchmark::State &state)
{
    skip_on_error(state, [&] {
        const ApiCorpus &c = api_corpus();
        const std::size_t n = c.jobs.size();
        std::size_t i = n / static_cast<std::size_t>(state.threads()) *
                        static_cast<std::size_t>(state.thread_index());
        std::uint64_t wrong = 0;
        std::uint64_t allocations = thread_allocations();
        for (auto _ : state) {
            const ApiCorpus::Job &job = c.jobs[i];
            Reading r = c.runtime.read(c.formats[job.locale], job.text, c.locales[job.locale], kStrict);
            wrong += r.value != job.expected;
            if (++i == n)
                i = 0;
        }
        allocations = thread_allocations() - allocations;

        auto reads = static_cast<double>(state.iterations());
        state.SetItemsProcessed(state.iterations());
        state.counters[kPerThreadCounter] = benchmark::Counter(reads, benchmark::Counter::kAvgThreadsRate);
        state.counters["correct_pct"] =
            benchmark::Counter(100 * (1 - static_cast<double>(wrong) / reads), benchmark::Counter::kAvgThreads);
        state.counters["allocs_per_read"] = benchmark::Counter(
            allocations_counted() ? static_cast<double>(allocations) / reads : NAN, benchmark::Counter::kAvgThreads);
    });
}

// --- monread over a file ---------------------------------------------------------------------

#ifdef MONRD_MONREAD_PATH

constexpr std::size_t kLines = 1000000;

// The input and output files of one locale's runs, removed when the benchmark binary ends. The
// plain input holds the same amounts as plain numbers, for the line baseline.
struct LineFiles {
    std::filesystem::path input, plain_input, output;
    std::vector<double> expected;  // per line
    ~LineFiles()
    {
        std::error_code ignored;
        std::filesystem::remove(input, ignored);
        std::filesystem::remove(plain_input, ignored);
        std::filesystem::remove(output, ignored);
    }
};

const LineFiles &line_files(std::size_t locale_index)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<LineFiles>> made(corpus_locales().size());
    std::lock_guard lock(mutex);
    auto &files = made.at(locale_index);
    if (!files) {
        const LocaleCorpus &c = corpus(locale_index);
        auto f = std::make_unique<LineFiles>();
        std::string stem = "monrd_bench_" + std::to_string(getpid()) + "_" + c.short_name;
        f->input = std::filesystem::temp_directory_path() / (stem + ".in");
        f->plain_input = std::filesystem::temp_directory_path() / (stem + ".plain");
        f->output = std::filesystem::temp_directory_path() / (stem + ".out");
        std::ofstream in(f->input, std::ios::binary);
        std::ofstream plain(f->plain_input, std::ios::binary);
        f->expected.reserve(kLines);
        for (std::size_t k = 0; k < kLines; ++k) {
            const Amount &a = c.amounts[k % c.amounts.size()];
            in << a.local << '\n';
            plain << a.plain << '\n';
            f->expected.push_back(a.local_value);
        }
        if (!in.flush() || !plain.flush())
            throw std::runtime_error("cannot write " + f->input.string());
        files = std::move(f);
    }
    return *files;
}

// monread --locale L --input IN NLMNLxxx > OUT, on one core.
ChildRun run_monread(const std::string &locale, const std::string &informat, const LineFiles &f)
{
    return run_pinned({MONRD_MONREAD_PATH, "--locale", locale, "--strict", "--input", f.input.string(), informat},
                      f.output.string());
}

// monrd_line_baseline PLAIN > OUT, on one core.
ChildRun run_baseline(const LineFiles &f)
{
    return run_pinned({MONRD_LINE_BASELINE_PATH, f.plain_input.string()}, f.output.string());
}

// Lines of monread's output that give the expected value; -1 when the line count is wrong.
double correct_share(const LineFiles &f)
{
    std::ifstream out(f.output, std::ios::binary);
    std::string line;
    std::size_t k = 0, correct = 0;
    while (std::getline(out, line)) {
        if (k < f.expected.size()) {
            double value = 0;
            auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
            correct += ec == std::errc{} && end == line.data() + line.size() && value == f.expected[k];
        }
        ++k;
    }
    if (k != f.expected.size())
        return -1;
    return static_cast<double>(correct) / static_cast<double>(k);
}

// Runs the child three times on the locale's lines; the time is the CPU time the process used,
// which a busy machine does not inflate. Its output is checked after each run, outside the time.
void line_runs(benchmark::State &state, std::size_t locale_index, bool baseline)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &c = corpus(locale_index);
        const LineFiles &f = line_files(locale_index);
        std::string informat = "NLMNL" + c.currency;
        double share = 1;
        double wall = 0;
        for (auto _ : state) {
            ChildRun run = baseline ? run_baseline(f) : run_monread(c.name, informat, f);
            if (run.status != 0) {
                state.SkipWithError(((baseline ? "the line baseline" : "monread") + std::string(" exited with status ") +
                                     std::to_string(run.status)).c_str());
                return;
            }
            state.SetIterationTime(run.cpu_seconds);
            wall += run.wall_seconds;
            share = std::min(share, correct_share(f));
        }
        if (share < 0) {
            state.SkipWithError("the run wrote a different number of lines than it was given");
            return;
        }
        double lines = static_cast<double>(kLines) * static_cast<double>(state.iterations());
        state.counters[kLinesCounter] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
        state.counters[kWallLinesCounter] = lines / wall;
        state.counters["correct_pct"] = 100 * share;
    });
}

#endif  // MONRD_MONREAD_PATH

}  // namespace

void register_throughput_benchmarks()
{
    int cores = static_cast<int>(std::thread::hardware_concurrency());
    benchmark::RegisterBenchmark(kThreadsBenchmark, api_threads)
        ->ThreadRange(1, cores > 0 ? cores : 1)
        ->UseRealTime();
#ifdef MONRD_MONREAD_PATH
    for (std::size_t i = 0; i < corpus_locales().size(); ++i) {
        std::string label = locale_label(corpus_locales()[i].name);
        for (bool baseline : {false, true}) {
            std::string name = std::string(baseline ? kBaselineBenchmark : kMonreadBenchmark) + "/" + label;
            benchmark::RegisterBenchmark(name.c_str(), line_runs, i, baseline)->UseManualTime()->Iterations(3);
        }
    }
#endif
}

}  // namespace monrd::bench

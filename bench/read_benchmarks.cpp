// Every column reads the same 100,000 amounts of a locale, one amount per iteration, cycling
// through the corpus. Before timing, each column reads the whole corpus once and counts the
// amounts it gives back exactly as formatted ("correct_pct"); the timed loop counts the heap
// allocations of the reading thread ("allocs_per_read").
#include "read_benchmarks.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "alloc_counter.h"
#include "corpus.h"
#include "direct_reader.h"
#ifdef MONRD_BENCH_ICU
#include "icu_reader.h"
#endif
#include "money_get_reader.h"
#include "required_calls.h"
#include "host/host_block.h"
#include "skip_on_error.h"

namespace monrd::bench {
namespace {

// Serves for a from_chars that fails and for an allocation count that was not taken. NaN equals
// nothing, itself included, so a failed read cannot be counted as correct.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Share of the corpus read back exactly, per column and locale: Google Benchmark calls a benchmark
// several times while it settles the iteration count, and the ICU pass alone takes a while.
double correct_share(const std::string &name, const LocaleCorpus &corpus, auto &&read, auto &&expected)
{
    // The function is a template, so each pair of read and expected types has its own mutex and
    // map. Within one map the column in the key keeps apart forms that share their lambdas, as the
    // two of required_calls do. The lock is held through the whole pass, so a second caller waits
    // and then finds the share.
    static std::mutex mutex;
    static std::map<std::string, double> known;
    std::lock_guard lock(mutex);
    if (auto it = known.find(name); it != known.end())
        return it->second;
    std::size_t correct = 0;
    for (const Amount &a : corpus.amounts)
        correct += read(a) == expected(a);
    return known[name] = static_cast<double>(correct) / static_cast<double>(corpus.amounts.size());
}

void run_reads(benchmark::State &state, std::string_view column, const LocaleCorpus &corpus,
               auto &&read, auto &&expected)
{
    // Comes before the allocation count is taken, so that the pass over the corpus and the map
    // entry stay out of allocs_per_read. The amounts must not be empty: the loop below reads
    // amounts[0] before it looks at the size.
    double share = correct_share(std::string(column) + "/" + corpus.short_name, corpus, read, expected);
    const auto &amounts = corpus.amounts;
    std::size_t i = 0;
    std::uint64_t allocations = thread_allocations();
    for (auto _ : state) {
        double value = read(amounts[i]);
        benchmark::DoNotOptimize(value);
        // A comparison rather than a remainder keeps a division out of the timed loop. With
        // 100,000 amounts, index 99,999 is followed by 0.
        if (++i == amounts.size())
            i = 0;
    }
    // Taken before the counters are filled in, since those inserts allocate too.
    allocations = thread_allocations() - allocations;

    auto reads = static_cast<double>(state.iterations());
    // From this the library works out items_per_second, the rate the summary ranks runs by.
    state.SetItemsProcessed(state.iterations());
    state.counters["correct_pct"] = 100 * share;
    state.counters["allocs_per_read"] =
        allocations_counted() ? static_cast<double>(allocations) / reads : kNaN;
}

// The summary builds the same string to look a result up, so the pattern must change in both
// places or the rows disappear.
std::string name_of(std::string_view column, std::string_view label)
{
    return "read/" + std::string(column) + "/" + std::string(label);
}

void ours(benchmark::State &state, std::size_t locale_index, bool local)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        DirectReader &reader = direct_reader();
        reader.enter();
        input_format_fn routine = reader.routine(local, corpus.currency);
        std::uint64_t locale = open_locale(corpus.name);
        int digits = local ? corpus.local_digits : corpus.intl_digits;
        // The flag is tested here and not in the lambdas, so the timed loop has no branch on it;
        // the routine and the locale are likewise looked up once, before the timing.
        if (local)
            run_reads(state, kOursLocal, corpus,
                      [&](const Amount &a) { return DirectReader::read(routine, a.local, locale, digits); },
                      [](const Amount &a) { return a.local_value; });
        else
            run_reads(state, kOursIntl, corpus,
                      [&](const Amount &a) { return DirectReader::read(routine, a.intl, locale, digits); },
                      [](const Amount &a) { return a.intl_value; });
    });
}

// Both forms read the same plain digits; the form decides the calls made, the digit count passed
// and the value expected. The expected lambda may test the flag because it runs in the correctness
// pass alone.
void required_calls(benchmark::State &state, std::size_t locale_index, bool local)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        DirectReader &reader = direct_reader();
        reader.enter();
        // Throws when a local currency has no row in the convention table, which skip_on_error
        // turns into a skipped benchmark.
        RequiredCalls calls(reader, local, corpus.currency);
        std::uint64_t locale = open_locale(corpus.name);
        int digits = local ? corpus.local_digits : corpus.intl_digits;
        run_reads(state, local ? kCallsLocal : kCallsIntl, corpus,
                  [&](const Amount &a) { return calls.read(a.plain, locale, digits); },
                  [&](const Amount &a) { return local ? a.local_value : a.intl_value; });
    });
}

#ifdef MONRD_BENCH_ICU
void icu(benchmark::State &state, std::size_t locale_index)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        IcuReader reader(corpus.short_name);
        run_reads(state, kIcu, corpus, [&](const Amount &a) { return reader.read(a.local); },
                  [](const Amount &a) { return a.local_value; });
    });
}
#endif

// A std::map keeps its elements in place when others are added, so the reference stays good after
// the lock is released. An unknown name makes the std::locale constructor throw before anything is
// stored, and the caller reports the benchmark as skipped.
const std::locale &cxx_locale(const LocaleCorpus &corpus)
{
    static std::mutex mutex;
    static std::map<std::string, std::locale> made;
    std::lock_guard lock(mutex);
    auto it = made.find(corpus.name);
    if (it == made.end())
        it = made.emplace(corpus.name, std::locale(corpus.name.c_str())).first;
    return it->second;
}

void money_get(benchmark::State &state, std::size_t locale_index, bool intl)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        MoneyGetReader reader(cxx_locale(corpus), intl);
        if (intl)
            run_reads(state, kMoneyGetIntl, corpus, [&](const Amount &a) { return reader.read(a.intl); },
                      [](const Amount &a) { return a.intl_value; });
        else
            run_reads(state, kMoneyGetLocal, corpus, [&](const Amount &a) { return reader.read(a.local); },
                      [](const Amount &a) { return a.local_value; });
    });
}

void floor_reads(benchmark::State &state, std::size_t locale_index)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        run_reads(
            state, kFloor, corpus,
            [](const Amount &a) {
                // Has no value until from_chars succeeds, which leaves it untouched on failure;
                // hence the test of ec before it is returned.
                double value;
                auto [end, ec] = std::from_chars(a.plain.data(), a.plain.data() + a.plain.size(), value);
                return ec == std::errc{} ? value : kNaN;
            },
            [](const Amount &a) { return a.local_value; });
    });
}

}  // namespace

void register_read_benchmarks()
{
    // The index is handed over, not the corpus, so registration needs only the list of locales and
    // each benchmark asks for its corpus when it runs.
    for (std::size_t i = 0; i < corpus_locales().size(); ++i) {
        std::string label = locale_label(corpus_locales()[i].name);
        benchmark::RegisterBenchmark(name_of(kOursLocal, label).c_str(), ours, i, true);
        benchmark::RegisterBenchmark(name_of(kOursIntl, label).c_str(), ours, i, false);
        benchmark::RegisterBenchmark(name_of(kCallsLocal, label).c_str(), required_calls, i, true);
        benchmark::RegisterBenchmark(name_of(kCallsIntl, label).c_str(), required_calls, i, false);
#ifdef MONRD_BENCH_ICU
        benchmark::RegisterBenchmark(name_of(kIcu, label).c_str(), icu, i);
#endif
        // The flag of money_get is intl, the reverse of the local flag above, so false goes with
        // the local column.
        benchmark::RegisterBenchmark(name_of(kMoneyGetLocal, label).c_str(), money_get, i, false);
        benchmark::RegisterBenchmark(name_of(kMoneyGetIntl, label).c_str(), money_get, i, true);
        benchmark::RegisterBenchmark(name_of(kFloor, label).c_str(), floor_reads, i);
    }
}

}  // namespace monrd::bench

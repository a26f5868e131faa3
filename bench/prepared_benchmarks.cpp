// Each mode reads the corpus's "%n" amounts of a locale, the text the strict read is made for,
// so that the difference is what preparing and guarding cost. The automatic read is handed the C
// locale, as callers do. read_any reads the same amounts, naming no input format.
#include "prepared_benchmarks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "alloc_counter.h"
#include "corpus.h"
#include "skip_on_error.h"

namespace monrd::bench {

Runtime &shared_runtime()
{
    static Runtime *runtime = new Runtime;  // kept: the modules stay entered with it
    return *runtime;
}

namespace {

// Times read(amount) over the corpus's amounts, round and round; correct(amount) says whether a
// reading of it is right, counted once over the corpus before the timing.
template <class Read, class Correct>
void time_reads(benchmark::State &state, const LocaleCorpus &corpus, Read read, Correct correct)
{
    std::size_t right = 0;
    for (const Amount &a : corpus.amounts)
        right += correct(a, read(a));

    const auto &amounts = corpus.amounts;
    std::size_t i = 0;
    std::uint64_t allocations = thread_allocations();
    for (auto _ : state) {
        auto r = read(amounts[i]);
        benchmark::DoNotOptimize(r);
        if (++i == amounts.size())
            i = 0;
    }
    allocations = thread_allocations() - allocations;
    auto reads = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["correct_pct"] = 100.0 * static_cast<double>(right) / static_cast<double>(amounts.size());
    state.counters["allocs_per_read"] = allocations_counted() ? static_cast<double>(allocations) / reads : NAN;
}

void prepared(benchmark::State &state, std::size_t locale_index, Mode mode)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        Runtime &runtime = shared_runtime();
        InputFormat format = runtime.input_format("NLMNL" + corpus.currency);
        Locale locale = runtime.locale(mode == Mode::automatic ? "C" : corpus.name);
        const ReadOptions options{mode, false};
        time_reads(
            state, corpus, [&](const Amount &a) { return runtime.read(format, a.local, locale, options); },
            [](const Amount &a, const Reading &r) { return r.has_value() && r.value == a.local_value; });
    });
}

// read_any of the same amounts: correct when both the value and the currency are the corpus's.
void any(benchmark::State &state, std::size_t locale_index, bool in_locale)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &corpus = bench::corpus(locale_index);
        Runtime &runtime = shared_runtime();
        Locale own = runtime.locale(corpus.name);
        const Locale *locale = in_locale ? &own : nullptr;
        AnyOptions options;
        if (!in_locale)
            options.default_currency = corpus.currency;
        time_reads(
            state, corpus, [&](const Amount &a) { return runtime.read_any(a.local, locale, options); },
            [&](const Amount &a, const CurrencyReading &r) {
                return r.reading.has_value() && r.reading.value == a.local_value && r.currency == corpus.currency;
            });
    });
}

}  // namespace

void register_prepared_benchmarks()
{
    const struct {
        std::string_view name;
        Mode mode;
    } modes[] = {{kPreparedStrict, Mode::strict}, {kPreparedLenient, Mode::lenient},
                 {kPreparedAutomatic, Mode::automatic}};
    for (std::size_t i = 0; i < corpus_locales().size(); ++i) {
        std::string label = locale_label(corpus_locales()[i].name);
        for (const auto &m : modes)
            benchmark::RegisterBenchmark(
                ("prepared/" + std::string(m.name) + "/" + label).c_str(), prepared, i, m.mode);
        benchmark::RegisterBenchmark(("prepared/" + std::string(kAnyLenient) + "/" + label).c_str(), any, i, true);
        benchmark::RegisterBenchmark(("prepared/" + std::string(kAnyAutomatic) + "/" + label).c_str(), any, i, false);
    }
}

}  // namespace monrd::bench

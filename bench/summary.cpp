/*
 * Keeps the results of the benchmarks as they are reported and prints comparison tables after the
 * last one. ReportRuns files each successful run under its benchmark's name, or under its thread
 * count for the threads benchmark, together with the rate it is ranked by. Finalize then prints
 * four sections, each drawn from the median run of the names it looks up, and a section without
 * results prints nothing. Rates, not times, are stored, so a ratio of times is the inverse ratio
 * of rates. A missing number travels as NaN down to the printing.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "corpus.h"
#include "prepared_benchmarks.h"
#include "read_benchmarks.h"

namespace monrd::bench {
namespace {

// The targets: how many times faster than each comparator our read must be (where it reads
// correctly), how many times the required host calls and the from_chars floor it may cost, and
// the throughput asked for.
constexpr double kIcuTarget = 13;
constexpr double kMoneyGetTarget = 2;
constexpr double kCallsTarget = 1.3;
constexpr double kFloorTarget = 3;
constexpr double kThreadShareTarget = 0.8;
// The row with this many threads is the only one judged; the others just show their share.
constexpr int kThreadShareAt = 4;
constexpr double kMonreadTarget = 0.7;  // of the plain line baseline's lines per CPU second

// Below this share of correct answers a comparator's speed says little.
constexpr double kTrustedCorrectPct = 99;

// NaN, not 0, stands for a missing counter, so that it cannot pass for a measured value.
double counter(const benchmark::BenchmarkReporter::Run &run, const char *name)
{
    auto it = run.counters.find(name);
    return it == run.counters.end() ? NAN : static_cast<double>(it->second);
}

// Callers pass the outcome of a comparison, and a comparison with NaN is false, so a ratio that
// could not be worked out shows as MISSED.
std::string verdict(bool met) { return met ? "met" : "MISSED"; }

double value_of(const std::map<std::string, double> &counters, const char *name)
{
    auto it = counters.find(name);
    return it == counters.end() ? NAN : it->second;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        // With repetitions the library also reports its own aggregates, such as mean and median;
        // they are left out because they would count as further runs in the median taken here. A
        // skipped benchmark leaves no result either, and its cells become "-" or its row is
        // dropped.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        // The name as registered, without the suffixes the library adds for display, so the
        // repetitions of one benchmark gather under one key.
        const std::string &name = run.run_name.function_name;
        Result r;
        for (const auto &[key, value] : run.counters)
            r.counters[key] = static_cast<double>(value);
        // The rate a run is ranked by: reads per second, per thread, or lines per CPU second.
        if (name == kThreadsBenchmark) {
            r.rate = counter(run, kPerThreadCounter);
            per_thread_[static_cast<int>(run.threads)].push_back(r);
        } else {
            // rfind with position 0 can match only at the start, so these are prefix tests:
            // whatever follows the prefix names the variant.
            bool lines = name.rfind(kMonreadBenchmark, 0) == 0 || name.rfind(kBaselineBenchmark, 0) == 0;
            r.rate = lines ? counter(run, kLinesCounter) : counter(run, "items_per_second");
            results_[name].push_back(r);
        }
    }
}

// Gives a whole run and not just a rate, so the counters printed beside a rate come from the same
// run. For an even number it takes the faster of the middle two: of 4 runs, index 2. The pointer
// leads into the caller's vector and is good only until that vector changes.
const SummaryReporter::Result *SummaryReporter::median(const std::vector<Result> &runs)
{
    if (runs.empty())
        return nullptr;
    std::vector<const Result *> sorted;
    for (const Result &r : runs)
        sorted.push_back(&r);
    // A run without its rate (NaN) ranks first rather than breaking the order.
    std::sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) {
        // NaN is less than nothing and nothing is less than it, which would break the strict
        // ordering std::sort requires; here it sorts below every number and equal to another NaN.
        return std::isnan(a->rate) ? !std::isnan(b->rate) : a->rate < b->rate;
    });
    return sorted[sorted.size() / 2];
}

// Null means that the benchmark was filtered out, skipped or not built in, so callers must test
// for it.
const SummaryReporter::Result *SummaryReporter::median(const std::string &name) const
{
    auto it = results_.find(name);
    return it == results_.end() ? nullptr : median(it->second);
}

void SummaryReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n");
    print_reads();
    print_prepared();
    print_threads();
    print_monread();
    std::fflush(stdout);
}

void SummaryReporter::print_reads() const
{
    struct Column {
        std::string_view name;
        const char *shown;
    };
    // The order here is the order of the rows within each locale.
    const Column columns[] = {
        {kOursLocal, "monrd NLMNL (local symbol)"},  {kOursIntl, "monrd NLMNI (ISO code)"},
        {kCallsLocal, "required host calls only (NLMNL)"}, {kCallsIntl, "required host calls only (NLMNI)"},
        {kIcu, "ICU parseCurrency (local)"},         {kMoneyGetLocal, "std::money_get (local)"},
        {kMoneyGetIntl, "std::money_get (intl)"},    {kFloor, "std::from_chars (plain)"},
    };
    // Must build the name just as name_of in read_benchmarks.cpp does.
    auto find = [&](std::string_view column, const std::string &label) {
        return median("read/" + std::string(column) + "/" + label);
    };

    auto any_in = [&](const std::string &label) {
        for (const Column &c : columns)
            if (find(c.name, label) != nullptr)
                return true;
        return false;
    };
    bool any = false;
    for (const LocaleSpec &spec : corpus_locales())
        any = any || any_in(locale_label(spec.name));
    // A run filtered down to other benchmarks gets no empty table.
    if (!any)
        return;

    std::printf("Reads (one amount per read, %zu amounts per locale)\n\n", kAmountsPerLocale);
    std::printf("| Locale | Column | reads/s | ns/read | correct | allocs/read |\n");
    std::printf("|---|---|---:|---:|---:|---:|\n");
    for (const LocaleSpec &spec : corpus_locales()) {
        std::string label = locale_label(spec.name);
        for (const Column &c : columns) {
            const Result *r = find(c.name, label);
            if (r == nullptr)
                continue;
            double allocs = value_of(r->counters, "allocs_per_read");
            char allocs_text[32] = "not counted";
            if (!std::isnan(allocs))
                std::snprintf(allocs_text, sizeof allocs_text, "%.2f", allocs);
            // The time comes from the rate: 20 M reads per second print as 50.0 ns.
            std::printf("| %s | %s | %.2f M | %.1f | %.2f%% | %s |\n", label.c_str(), c.shown,
                        r->rate / 1e6, 1e9 / r->rate, value_of(r->counters, "correct_pct"), allocs_text);
        }
    }

    // Each ratio is the comparator's time over ours (how many times faster ours is), or ours
    // over a floor's (how many times the floor ours costs). A comparator that reads less than
    // kTrustedCorrectPct correctly is shown but not held to a target.
    std::printf("\nRatios (same run)\n\n");
    std::printf("| Locale | Form | over required calls (<= %g) | over from_chars (<= %g) | ICU / ours (>= %g) | "
                "money_get / ours (>= %g) |\n",
                kCallsTarget, kFloorTarget, kIcuTarget, kMoneyGetTarget);
    std::printf("|---|---|---:|---:|---:|---:|\n");
    // With ours at 26 M reads per second and the other at 2 M the ratio is 13.0x, which just meets
    // a target of 13. The share of correct answers is the comparator's, not ours.
    auto faster = [](const Result *ours, const Result *other, double target) -> std::string {
        if (ours == nullptr || other == nullptr)
            return "-";
        double ratio = ours->rate / other->rate;
        double pct = value_of(other->counters, "correct_pct");
        char text[96];
        if (pct < kTrustedCorrectPct)
            std::snprintf(text, sizeof text, "%.1fx (it reads %.1f%% correctly)", ratio, pct);
        else
            std::snprintf(text, sizeof text, "%.1fx %s", ratio, verdict(ratio >= target).c_str());
        return text;
    };
    // The division is turned round, so here a smaller ratio is better: a floor of 30 M against our
    // 25 M gives 1.20x, within a limit of 1.3.
    auto costlier = [](const Result *ours, const Result *floor_result, double target) -> std::string {
        if (ours == nullptr || floor_result == nullptr)
            return "-";
        double ratio = floor_result->rate / ours->rate;
        char text[64];
        std::snprintf(text, sizeof text, "%.2fx %s", ratio, verdict(ratio <= target).c_str());
        return text;
    };
    for (const LocaleSpec &spec : corpus_locales()) {
        std::string label = locale_label(spec.name);
        if (!any_in(label))
            continue;
        // Both are looked up once per locale. The from_chars floor serves both forms, while ICU
        // reads the local text only, so the NLMNI form carries null and shows "-".
        const Result *floor = find(kFloor, label), *icu = find(kIcu, label);
        struct Form {
            const char *name;
            const Result *ours, *calls, *money_get, *icu;
        } forms[] = {
            {"NLMNL", find(kOursLocal, label), find(kCallsLocal, label), find(kMoneyGetLocal, label), icu},
            {"NLMNI", find(kOursIntl, label), find(kCallsIntl, label), find(kMoneyGetIntl, label), nullptr},
        };
        for (const Form &f : forms) {
            // Without our own read the row has nothing to compare; a missing comparator only
            // leaves "-" in its cell.
            if (f.ours == nullptr)
                continue;
            std::printf("| %s | %s | %s | %s | %s | %s |\n", label.c_str(), f.name,
                        costlier(f.ours, f.calls, kCallsTarget).c_str(), costlier(f.ours, floor, kFloorTarget).c_str(),
                        f.icu ? faster(f.ours, f.icu, kIcuTarget).c_str() : "-",
                        faster(f.ours, f.money_get, kMoneyGetTarget).c_str());
        }
    }
    std::printf("\n");
}

void SummaryReporter::print_prepared() const
{
    const std::string_view modes[] = {kPreparedStrict, kPreparedLenient, kPreparedAutomatic, kAnyLenient,
                                      kAnyAutomatic};
    auto find = [&](std::string_view mode, const std::string &label) {
        return median("prepared/" + std::string(mode) + "/" + label);
    };
    // The heading waits for the first row found, so no separate pass is needed to learn whether
    // there is one.
    bool header = false;
    for (const LocaleSpec &spec : corpus_locales()) {
        std::string label = locale_label(spec.name);
        // The yardstick for the lenient and automatic rows of this locale; null if the strict
        // benchmark did not run, and their cost then stays "-".
        const Result *strict = find(kPreparedStrict, label);
        for (std::string_view mode : modes) {
            const Result *r = find(mode, label);
            if (r == nullptr)
                continue;
            if (!header) {
                std::printf("Prepared reads beside strict reads of the same text (C++ API)\n\n");
                std::printf("| Locale | Mode | reads/s | ns/read | correct | allocs/read | cost of a strict read (<= %g); "
                            "read_any: of the read with the format given |\n",
                            kPreparedTarget);
                std::printf("|---|---|---:|---:|---:|---:|---:|\n");
                header = true;
            }
            double allocs = value_of(r->counters, "allocs_per_read");
            char allocs_text[32] = "not counted";
            if (!std::isnan(allocs))
                std::snprintf(allocs_text, sizeof allocs_text, "%.2f", allocs);
            char cost[96] = "-";
            bool any = mode == kAnyLenient || mode == kAnyAutomatic;
            // read_any against the read with the format given in its mode.
            const Result *given = any ? find(mode == kAnyLenient ? kPreparedLenient : kPreparedAutomatic, label) : nullptr;
            // A given read at 10 M per second against read_any at 4 M makes 2.50x, within the
            // limit of 3. If the given read is missing, the cost stays "-" and is not measured
            // against the strict read.
            if (any && given != nullptr) {
                double ratio = given->rate / r->rate;
                std::snprintf(cost, sizeof cost, "%.2fx of %s (<= %g) %s", ratio,
                              std::string(mode == kAnyLenient ? kPreparedLenient : kPreparedAutomatic).c_str(),
                              kAnyTarget, verdict(ratio <= kAnyTarget).c_str());
            } else if (strict != nullptr && mode != kPreparedStrict && !any) {
                // Strict at 12 M per second and lenient at 8 M make 1.50x, within the limit of 2.
                // The strict row itself does not come here.
                double ratio = strict->rate / r->rate;
                std::snprintf(cost, sizeof cost, "%.2fx %s", ratio, verdict(ratio <= kPreparedTarget).c_str());
            }
            // The mode is copied into a string because %s needs a terminating zero, which a
            // string_view does not promise.
            std::printf("| %s | %s | %.2f M | %.1f | %.2f%% | %s | %s |\n", label.c_str(),
                        std::string(mode).c_str(), r->rate / 1e6, 1e9 / r->rate,
                        value_of(r->counters, "correct_pct"), allocs_text, cost);
        }
    }
    if (header)
        std::printf("\n");
}

void SummaryReporter::print_threads() const
{
    if (per_thread_.empty())
        return;
    auto one = per_thread_.find(1);
    // A thread count enters the map only together with a run, so the median is not null here or in
    // the loop below. Without a run on one thread the share is NaN in each row.
    double single = one == per_thread_.end() ? NAN : median(one->second)->rate;
    std::printf("Reads from N threads through the C++ API (per thread)\n\n");
    std::printf("| Threads | reads/s per thread | ns/read | correct | share of 1 thread |\n");
    std::printf("|---:|---:|---:|---:|---:|\n");
    for (const auto &[threads, runs] : per_thread_) {
        const Result *r = median(runs);
        double rate = r->rate;
        // Rates are per thread, so perfect scaling is 100% and not N times as much: 20 M alone and
        // 17 M on each of 4 threads give 85%, which meets the 80% asked for.
        double share = rate / single;
        char mark[48] = "";
        if (threads == kThreadShareAt)
            std::snprintf(mark, sizeof mark, " %s (>= %.0f%%)", verdict(share >= kThreadShareTarget).c_str(),
                          100 * kThreadShareTarget);
        std::printf("| %d | %.2f M | %.1f | %.2f%% | %.0f%%%s |\n", threads, rate / 1e6, 1e9 / rate,
                    value_of(r->counters, "correct_pct"), 100 * share, mark);
    }
    std::printf("\n");
}

void SummaryReporter::print_monread() const
{
    bool header = false;
    for (const auto &[name, results] : results_) {
        if (name.rfind(kMonreadBenchmark, 0) != 0)
            continue;
        const Result *r = median(name);
        // The baseline's name is its own prefix followed by whatever comes after the monread
        // prefix, so the two benchmarks must be registered with the same endings to be paired.
        const Result *plain = median(kBaselineBenchmark + name.substr(std::string_view(kMonreadBenchmark).size()));
        double lines = value_of(r->counters, kLinesCounter);
        // Lines per second of the clock are shown for information; the share below is worked out
        // from the CPU rate alone.
        double wall = value_of(r->counters, kWallLinesCounter);
        if (!header) {
            std::printf("monread reading a file of a million lines, one process pinned to one core, beside the "
                        "plain line baseline (read, split, from_chars, to_chars) on the same amounts\n\n");
            std::printf("| Run | lines per CPU second | ns/line | lines per second of the clock | correct | "
                        "baseline lines per CPU second | share of the baseline (>= %.0f%%) |\n",
                        100 * kMonreadTarget);
            std::printf("|---|---:|---:|---:|---:|---:|---|\n");
            header = true;
        }
        std::string baseline = "-", share = "-";
        if (plain != nullptr) {
            double plain_lines = value_of(plain->counters, kLinesCounter);
            char text[64];
            std::snprintf(text, sizeof text, "%.2f M", plain_lines / 1e6);
            baseline = text;
            // With 3 M lines against a baseline of 4 M the share is 75%, and the test is 3 M
            // against 0.7 times 4 M, or 2.8 M: met.
            std::snprintf(text, sizeof text, "%.0f%% %s", 100 * lines / plain_lines,
                          verdict(lines >= kMonreadTarget * plain_lines).c_str());
            share = text;
        }
        std::printf("| %s | %.2f M | %.1f | %.2f M | %.2f%% | %s | %s |\n", name.c_str(), lines / 1e6, 1e9 / lines,
                    wall / 1e6, value_of(r->counters, "correct_pct"), baseline.c_str(), share.c_str());
    }
    if (header)
        std::printf("\n");
}

}  // namespace monrd::bench

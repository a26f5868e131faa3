// Eight threads start together and read at once through both modules, each with its own
// locale and input format, about 100,000 reads apiece, while now and then asking the family
// entry for its item block. Every read must give exactly what the same read gave when nothing
// else ran. Built with -DMONRD_SANITIZE=thread, ThreadSanitizer also sees any race the results
// do not show.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "contract/family_records.h"
#include "modules/reading/module_reader.h"

namespace {

using monrd::test::ModuleReader;
using monrd::test::Reading;

constexpr int kThreads = 8;
constexpr int kReadsPerThread = 100'000;
constexpr int kReadsPerFamilyRequest = 10'000;

struct Workload {
    const char *module;
    const char *locale;
    const char *currency;
    std::vector<std::string> fields;
};

// Fields as the locales write them, and some they do not: blanks, an empty field, a field past
// 32 bytes, a stray symbol. What matters is that each gives one answer, whoever else is reading.
const std::string kLong = "123456789012345678901234567890123456789";

std::vector<Workload> workloads()
{
    return {
        {"monrdloc", "en_US.UTF-8", "USD", {"US$1,234.56", "(US$7.50)", "-US$3.25", "US$", "  ", "", kLong}},
        {"monrdint", "de_DE.UTF-8", "EUR", {"EUR 1.234,56", "1.234,50 EUR-", "-12,5 EUR", "EUREUR", "", kLong}},
        {"monrdloc", "fr_FR.UTF-8", "EUR", {"1\u202f234,56\u00a0\u20ac", "-12,50 \u20ac", "\u20ac", "", kLong}},
        {"monrdint", "de_CH.UTF-8", "CHF", {"CHF 1\u2019234.50", "CHF-12.00", "1'234.50", "", kLong}},
        {"monrdloc", "ja_JP.UTF-8", "JPY", {"\uffe51,234", "-\uffe599", "\uffe5", "", kLong}},
        {"monrdint", "cs_CZ.UTF-8", "CZK", {"1\u00a0234,50 CZK", "-99,99 CZK", "CZK", "", kLong}},
        {"monrdloc", "ru_RU.UTF-8", "RUB", {"1\u202f234,56 \u0440\u0443\u0431", "-12,00 \u0440\u0443\u0431", "", kLong}},
        {"monrdint", "ar_AE.UTF-8", "AED", {"AED 1,234.560-", "AED 12.5", "(AED 3)", "", kLong}},
    };
}

struct Outcome {
    int32_t status;
    uint64_t bits;
    bool operator==(const Outcome &) const = default;
};

struct ThreadReport {
    long mismatches = 0;
    std::string first;
};

TEST(ThreadSafety, ConcurrentReadsGiveTheSingleThreadedResults)
{
    std::vector<Workload> work = workloads();
    ASSERT_EQ(work.size(), static_cast<size_t>(kThreads));
    ModuleReader local("monrdloc");
    ModuleReader international("monrdint");
    auto reader_of = [&](const Workload &w) -> ModuleReader & {
        return std::string(w.module) == "monrdloc" ? local : international;
    };
    auto items_of = [&](ModuleReader &r) {
        auto entry = r.module().get<void *(*)(int32_t)>(&r == &local ? "monrdloc" : "monrdint");
        return static_cast<item_block *>(entry(FAMILY_ITEMS));
    };
    const fmtitem *local_items = items_of(local)->items;
    const fmtitem *international_items = items_of(international)->items;

    // The single-threaded answers, and a check that the workloads read numbers at all.
    std::vector<uint64_t> locales;
    std::vector<std::vector<Outcome>> expected(work.size());
    int numbers = 0;
    for (size_t t = 0; t < work.size(); t++) {
        locales.push_back(monrd::open_locale(work[t].locale));
        for (const std::string &field : work[t].fields) {
            Reading r = reader_of(work[t]).read(work[t].currency, field, locales[t]);
            expected[t].push_back({r.status, r.bits()});
            numbers += r.status == 0 && !r.modules_missing();
        }
    }
    ASSERT_GE(numbers, 2 * kThreads) << "the workloads should read numbers, not only missing values";

    std::latch start(kThreads);
    std::vector<ThreadReport> reports(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            const Workload &w = work[t];
            ModuleReader &reader = reader_of(w);
            const fmtitem *items = &reader == &local ? local_items : international_items;
            ThreadReport &report = reports[t];
            start.arrive_and_wait();
            for (int i = 0; i < kReadsPerThread; i++) {
                size_t k = static_cast<size_t>(i) % w.fields.size();
                Reading r = reader.read(w.currency, w.fields[k], locales[t]);
                Outcome got{r.status, r.bits()};
                if (!(got == expected[t][k]) && report.mismatches++ == 0)
                    report.first = "read " + std::to_string(i) + " of «" + w.fields[k] + "» gave status " +
                                   std::to_string(got.status) + " bits " + std::to_string(got.bits);
                if (i % kReadsPerFamilyRequest == 0) {
                    item_block *block = items_of(reader);
                    if ((block == nullptr || block->count != monrd::test::kCurrencies || block->items != items) && report.mismatches++ == 0)
                        report.first = "family request 1 gave another item block";
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(reports[t].mismatches, 0) << "thread " << t << " (" << work[t].module << " " << work[t].currency
                                            << " in " << work[t].locale << "): " << reports[t].first;
}

}  // namespace

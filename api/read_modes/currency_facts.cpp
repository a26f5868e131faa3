/*
 * Builds a table of currency facts at compile time and looks codes up in it by binary search. The
 * definition file is expanded twice, once into a flat array of groupings and once into rows that
 * count them, and the two are then joined by a running offset. Both expansions must therefore keep
 * the same order, and the assertions stop the build when the counts or the code order disagree.
 */
#include "api/read_modes/currency_facts.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace monrd::detail {
namespace {

// Evaluated at compile time for the table, so a row with more sizes than GroupSizes holds fails to
// build instead of writing past the array.
constexpr GroupSizes make_grouping(bool repeats, std::initializer_list<int> sizes)
{
    GroupSizes g;
    for (int size : sizes)
        g.sizes[g.count++] = static_cast<std::uint8_t>(size);
    g.repeats = repeats;
    return g;
}

// GROUPING(3, 2) writes 1234567 as 12,34,567, the two repeating; GROUPING_ONCE(3) stops after one
// group, 1234,567.
#define GROUPING(...) make_grouping(true, {__VA_ARGS__})
#define GROUPING_ONCE(...) make_grouping(false, {__VA_ARGS__})

// Every currency's groupings one after the other, so that each currency's are one span.
constexpr GroupSizes kGroupings[] = {
#define CURRENCY_FACTS(CODE, minor, most, ...) __VA_OPT__(__VA_ARGS__,)
#include "api/read_modes/currency_facts.def"
#undef CURRENCY_FACTS
    GroupSizes{},  // keeps the array from being empty
};

struct Row {
    std::string_view code;
    int minor_units;
    int most_locale_decimals;
    std::size_t groupings;
};

// The initializer_list serves just to count a row's groupings, and gives 0 when it has none.
constexpr Row kRows[] = {
#define CURRENCY_FACTS(CODE, minor, most, ...) \
    {#CODE, minor, most, std::initializer_list<GroupSizes>{__VA_ARGS__}.size()},
#include "api/read_modes/currency_facts.def"
#undef CURRENCY_FACTS
};

#undef GROUPING
#undef GROUPING_ONCE

constexpr std::size_t kCount = std::size(kRows);

constexpr std::string_view kListCodes[] = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

static_assert([] {
    if (std::size(kListCodes) != kCount)
        return false;
    // The strict comparison rejects duplicate codes as well as misplaced ones, which the halving
    // lookup relies on.
    for (std::size_t i = 0; i < kCount; ++i)
        if (kRows[i].code != kListCodes[i] || (i > 0 && kRows[i].code <= kRows[i - 1].code))
            return false;
    return true;
}(), "currency_facts.def has one row per currency of currency_list.def, in its (ascending) order: "
     "regenerate it with make_currency_facts.py");

static_assert([] {
    std::size_t total = 0;
    for (const Row &row : kRows)
        total += row.groupings;
    // The extra one is the empty GroupSizes that closes kGroupings and belongs to no currency.
    return total + 1 == std::size(kGroupings);
}());

constexpr std::array<CurrencyFacts, kCount> kFacts = [] {
    std::array<CurrencyFacts, kCount> facts{};
    // Rows with 1, 0 and 2 groupings start at offsets 0, 1 and 1.
    std::size_t first = 0;
    for (std::size_t i = 0; i < kCount; ++i) {
        const Row &row = kRows[i];
        facts[i] = {row.code, row.minor_units, row.most_locale_decimals,
                    std::span<const GroupSizes>(kGroupings + first, row.groupings)};
        first += row.groupings;
    }
    return facts;
}();

}  // namespace

const CurrencyFacts *currency_facts(std::string_view code) noexcept
{
    // Rows are in ascending order of code: halve.
    std::size_t first = 0, end = kCount;
    while (first < end) {
        std::size_t middle = first + (end - first) / 2;
        if (kFacts[middle].code < code)
            first = middle + 1;
        else
            end = middle;
    }
    // The search ends at the first code not below the one sought, which is kCount when all are
    // below it, so the bound is tested before the row is read.
    return first < kCount && kFacts[first].code == code ? &kFacts[first] : nullptr;
}

}  // namespace monrd::detail

// The currency facts table checked whole, as a table: one row per currency of the list, in its
// order, every fact in range, the lookup finding each row; then a few facts known of the world.
#include <gtest/gtest.h>

#include <climits>
#include <string_view>
#include <vector>

#include "api/read_modes/currency_facts.h"

namespace {

using monrd::detail::currency_facts;
using monrd::detail::CurrencyFacts;
using monrd::detail::GroupSizes;

const std::vector<std::string_view> kListCodes = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

// The table's rows as the .def lists them, without the accessor in between.
const std::vector<std::string_view> kTableCodes = {
#define CURRENCY_FACTS(CODE, ...) #CODE,
#include "api/read_modes/currency_facts.def"
#undef CURRENCY_FACTS
};

bool same(const GroupSizes &a, const GroupSizes &b)
{
    if (a.count != b.count || a.repeats != b.repeats)
        return false;
    for (int i = 0; i < a.count; ++i)
        if (a.sizes[i] != b.sizes[i])
            return false;
    return true;
}

GroupSizes grouping(std::initializer_list<std::uint8_t> sizes, bool repeats = true)
{
    GroupSizes g;
    for (std::uint8_t size : sizes)
        g.sizes[g.count++] = size;
    g.repeats = repeats;
    return g;
}

TEST(CurrencyFacts, OneRowPerCurrencyInListOrder)
{
    EXPECT_EQ(kTableCodes, kListCodes);
}

TEST(CurrencyFacts, EveryRowIsFoundAndInRange)
{
    const CurrencyFacts *previous = nullptr;
    for (std::string_view code : kListCodes) {
        SCOPED_TRACE(std::string(code));
        const CurrencyFacts *facts = currency_facts(code);
        ASSERT_NE(facts, nullptr);
        EXPECT_EQ(facts->code, code);
        if (previous) {
            EXPECT_GT(facts, previous);  // a row of its own, in list order
        }
        previous = facts;
        // ISO 4217 has currencies of 0, 2, 3 and 4 minor units; locales write no more than 4.
        EXPECT_GE(facts->minor_units, 0);
        EXPECT_LE(facts->minor_units, 4);
        EXPECT_GE(facts->most_locale_decimals, -1);
        EXPECT_LE(facts->most_locale_decimals, 4);
        if (facts->most_locale_decimals == -1) {
            EXPECT_TRUE(facts->groupings.empty()) << "groupings without a locale";
        }
        for (std::size_t i = 0; i < facts->groupings.size(); ++i) {
            const GroupSizes &g = facts->groupings[i];
            EXPECT_GE(g.count, 1) << "a grouping that groups nothing is left out";
            EXPECT_LE(g.count, 4);
            for (int s = 0; s < g.count; ++s) {
                EXPECT_GE(g.sizes[s], 1);
                EXPECT_LT(g.sizes[s], CHAR_MAX);
            }
            for (int s = g.count; s < 4; ++s)
                EXPECT_EQ(g.sizes[s], 0);
            if (g.repeats && g.count > 1) {
                EXPECT_NE(g.sizes[g.count - 1], g.sizes[g.count - 2])
                    << "a repeated last size is written once";
            }
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(same(facts->groupings[j], g)) << "grouping " << i << " twice";
        }
    }
}

TEST(CurrencyFacts, KnownFacts)
{
    struct Known {
        std::string_view code;
        int minor_units;
        int most_locale_decimals;
        GroupSizes grouping;  // one of its groupings
    };
    const Known known[] = {
        {"EUR", 2, 2, grouping({3})},
        {"JPY", 0, 0, grouping({3})},
        {"KRW", 0, 0, grouping({3})},
        {"AED", 2, 3, grouping({3})},     // ar_AE writes three decimals
        {"INR", 2, 2, grouping({3, 2})},  // lakh and crore: 12,34,567.00
    };
    for (const Known &k : known) {
        SCOPED_TRACE(std::string(k.code));
        const CurrencyFacts *facts = currency_facts(k.code);
        ASSERT_NE(facts, nullptr);
        EXPECT_EQ(facts->minor_units, k.minor_units);
        EXPECT_EQ(facts->most_locale_decimals, k.most_locale_decimals);
        bool found = false;
        for (const GroupSizes &g : facts->groupings)
            found = found || same(g, k.grouping);
        EXPECT_TRUE(found);
    }
    // The commonest first: the euro's locales all group by threes.
    ASSERT_FALSE(currency_facts("EUR")->groupings.empty());
    EXPECT_TRUE(same(currency_facts("EUR")->groupings[0], grouping({3})));
}

TEST(CurrencyFacts, UnknownCodesHaveNoFacts)
{
    for (std::string_view code : {"", "E", "EU", "EURO", "eur", "XXX", "AAA", "ZZZ"})
        EXPECT_EQ(currency_facts(code), nullptr) << code;
    EXPECT_EQ(currency_facts(std::string_view("EUR\0", 4)), nullptr);
}

}  // namespace

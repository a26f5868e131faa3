// The currency index and the choice of a currency, on alias tables made here: forms found by
// their lead bytes, the longest at each place, words whole; and the rules of the choice,
// twins (currencies that write the same forms) among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/read_modes/currency_choice.h"
#include "api/read_modes/field_classes.h"

namespace {

using namespace monrd::detail;
using Outcome = CurrencyChoice::Outcome;
using By = CurrencyChoice::By;

// Two dollars, a pound of one currency and a code of each; OLD and NEW write the same forms.
const CurrencyAlias kTable[] = {
    {"AAD", "AAD"}, {"AAD", "A$"}, {"AAD", "$"},
    {"BBD", "BBD"}, {"BBD", "$ B"}, {"BBD", "$"},
    {"GGP", "GGP"}, {"GGP", "\u00A3"}, {"GGP", "R"},
    {"NEW", "NEW"}, {"NEW", "\u20BD"}, {"NEW", "rb."},
    {"OLD", "OLD"}, {"OLD", "\u20BD"}, {"OLD", "rb."},
    {"XXX", "XXX"}, {"XXX", "x$"},  // not among the index's currencies
};
const std::vector<std::string_view> kCodes = {"AAD", "BBD", "GGP", "NEW", "OLD"};

CurrencyIndex make_index()
{
    CurrencyIndex index;
    index.build(kTable, kCodes);
    return index;
}

std::vector<std::string> found_forms(const CurrencyIndex &index, std::string_view field, std::size_t &count)
{
    char text[256 + 16] = {};
    std::size_t size = classify_field(field, text);
    FoundForm found[4];
    count = index.find(text, size, found);
    std::vector<std::string> out;
    for (std::size_t k = 0; k < count && k < 4; ++k)
        out.emplace_back(index.form(found[k].form).form);
    return out;
}

TEST(CurrencyIndex, FindsTheLongestFormAtEachPlaceAndWordsWhole)
{
    CurrencyIndex index = make_index();
    ASSERT_EQ(index.size(), 5u);
    struct Case {
        const char *field;
        std::vector<std::string> forms;
    } cases[] = {
        {"$5", {"$"}},
        {"A$5", {"A$"}},
        {"$ B 5", {"$ B"}},          // a blank in a form matches a run of blanks
        {"$B5", {"$ B"}},            // or none
        {"$\u00A0\u00A0B 5", {"$ B"}},
        {"5 \u200E\u00A3", {"\u00A3"}},  // marks dropped first
        {"R 5", {"R"}},
        {"CR 5", {}},                // a form of letters is a word of its own
        {"5 RX", {}},
        {"AAD 5 $", {"AAD", "$"}},
        {"x$5", {"$"}},              // forms of currencies outside the index are not looked for
        {"1 2 3", {}},
    };
    for (const Case &c : cases) {
        std::size_t count = 0;
        EXPECT_EQ(found_forms(index, c.field, count), c.forms) << c.field;
    }
    std::size_t count = 0;
    found_forms(index, "$1 $2 $3 $4 $5 $6", count);
    EXPECT_EQ(count, 6u);  // counted beyond the room
}

TEST(CurrencyIndex, TwinsAreCurrenciesOfTheSameForms)
{
    CurrencyIndex index = make_index();
    int new_k = index.find_code("NEW"), old_k = index.find_code("OLD");
    EXPECT_EQ(index.twins(static_cast<std::size_t>(new_k)), CurrencySet{1} << old_k);
    EXPECT_EQ(index.twins(static_cast<std::size_t>(old_k)), CurrencySet{1} << new_k);
    EXPECT_EQ(index.twins(static_cast<std::size_t>(index.find_code("AAD"))), 0u);
    EXPECT_EQ(index.find_code("XXX"), -1);
}

TEST(CurrencyChoice, FollowsTheRulesInTheirOrder)
{
    CurrencyIndex index = make_index();
    auto code = [&](const char *c) { return index.find_code(c); };
    struct Case {
        const char *field;
        const char *default_currency;  // "": none
        const char *locale_currency;
        Outcome outcome;
        const char *currency;  // chosen
        By by = By::only_currency;
        bool code_only = false;
    } cases[] = {
        {"A$5", "", "", Outcome::chosen, "AAD"},
        {"A$5", "BBD", "BBD", Outcome::chosen, "AAD"},  // the form decides before the default
        {"5 AAD", "", "", Outcome::chosen, "AAD", By::only_currency, true},
        {"$5 AAD", "", "", Outcome::chosen, "AAD"},
        {"$5", "BBD", "AAD", Outcome::chosen, "BBD", By::default_currency},
        {"$5", "GGP", "AAD", Outcome::chosen, "AAD", By::locale_currency},
        {"$5", "", "GGP", Outcome::several, ""},
        {"$5", "", "", Outcome::several, ""},
        {"\u20BD5", "", "NEW", Outcome::twins, ""},    // the locale cannot tell twins apart
        {"\u20BD5", "OLD", "NEW", Outcome::chosen, "OLD", By::default_currency},
        {"5 NEW", "", "", Outcome::chosen, "NEW", By::only_currency, true},  // their codes can
        {"\u00A35 $", "", "AAD", Outcome::two_currencies, ""},
        {"A$5 BBD", "", "", Outcome::two_currencies, ""},
        {"$5 $ $", "AAD", "", Outcome::too_many_forms, ""},
        {"5", "", "AAD", Outcome::no_form, ""},
        {"5", "GGP", "AAD", Outcome::chosen, "GGP", By::default_no_form},
    };
    for (const Case &c : cases) {
        char text[256 + 16] = {};
        std::size_t size = classify_field(c.field, text);
        FoundForm found[kMaxAmountForms + 1];
        std::size_t count = index.find(text, size, found);
        CurrencyChoice choice = choose_currency(index, found, count, *c.default_currency ? code(c.default_currency) : -1,
                                                *c.locale_currency ? code(c.locale_currency) : -1);
        SCOPED_TRACE(std::string(c.field) + ", default " + c.default_currency + ", locale " + c.locale_currency);
        EXPECT_EQ(choice.outcome, c.outcome);
        if (c.outcome != Outcome::chosen)
            continue;
        EXPECT_EQ(choice.currency, code(c.currency));
        EXPECT_EQ(choice.by, c.by);
        EXPECT_EQ(choice.code_only, c.code_only);
    }
}

TEST(CurrencyIndex, OnTheAliasTableEveryFormFindsItsCurrencies)
{
    std::vector<std::string_view> codes;
    for (const CurrencyAlias &a : all_currency_aliases())
        if (codes.empty() || codes.back() != a.code)
            codes.push_back(a.code);
    CurrencyIndex index;
    index.build(all_currency_aliases(), codes);
    ASSERT_EQ(index.size(), codes.size());
    // Each form, alone in a field, is found whole and is written by its currency.
    for (const CurrencyAlias &a : all_currency_aliases()) {
        std::string field = "5 " + std::string(a.form);
        char text[256 + 16] = {};
        std::size_t size = classify_field(field, text);
        FoundForm found[4];
        ASSERT_EQ(index.find(text, size, found), 1u) << a.code << " «" << a.form << "»";
        EXPECT_EQ(found[0].start + found[0].length, size) << a.code << " «" << a.form << "»";
        EXPECT_TRUE(index.form(found[0].form).currencies >> index.find_code(a.code) & 1)
            << a.code << " «" << a.form << "» found as «" << index.form(found[0].form).form << "»";
    }
}

}  // namespace

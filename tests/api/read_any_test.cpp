// Runtime::read_any on tables of fields: which currency, by which rule, and the amount; the
// refusals, each with its reason and candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "monrd/monrd.h"

namespace {

// Built at the first call and kept until the process exits, so every case in these tests reads
// through the same runtime.
monrd::Runtime &runtime()
{
    static monrd::Runtime r;
    return r;
}

// One table row, which check reads in one of two ways. With a currency, value and format are
// compared and candidates is not. Without one, value and format are ignored, and a row that leaves
// candidates off expects an empty list.
struct AnyCase {
    const char *locale;    // "" : none (automatic)
    const char *field;
    const char *default_currency;
    const char *currency;  // "": refused (or missing)
    double value;          // when a currency is expected
    const char *format;    // the input format, when a currency is expected
    // Compared as a prefix, so a row can stop before the part it does not care about, and ""
    // accepts any text.
    const char *decided;   // the start of decided_by, or of the refusal
    std::vector<std::string> candidates = {};
};

void check(const AnyCase &c)
{
    SCOPED_TRACE(std::string("«") + c.field + "» in " + (*c.locale ? c.locale : "no locale") +
                 (*c.default_currency ? std::string(", default ") + c.default_currency : ""));
    monrd::AnyOptions options;
    options.default_currency = c.default_currency;
    // The optional keeps the locale alive for the whole check, since read_any is given a pointer
    // to it. Left empty, it becomes a null pointer, which asks for a read without a locale.
    std::optional<monrd::Locale> locale;
    if (*c.locale)
        locale = runtime().locale(c.locale);
    monrd::CurrencyReading r = runtime().read_any(c.field, locale ? &*locale : nullptr, options);
    if (*c.currency) {
        // A failed ASSERT returns from check only; the caller's loop still goes on to the next
        // row.
        ASSERT_TRUE(r.reading.has_value()) << r.refusal;
        EXPECT_EQ(r.currency, c.currency);
        // Compared without tolerance: the reading must be the very double that the literal in the
        // row gives.
        EXPECT_EQ(r.reading.value, c.value);
        EXPECT_EQ(r.input_format, c.format);
        EXPECT_EQ(r.decided_by.substr(0, std::string(c.decided).size()), c.decided) << r.decided_by;
        EXPECT_TRUE(r.refusal.empty()) << r.refusal;
    } else {
        // Only a refusal passes here, so empty and blank fields, which report other Missing
        // values, have a test of their own. The currency is not compared, because a reading
        // refused for its amount can still name the currency it tried.
        EXPECT_EQ(r.reading.missing, monrd::Missing::refused);
        // NaN compares unequal even to itself, so EXPECT_EQ could not test for it.
        EXPECT_TRUE(std::isnan(r.reading.value));
        EXPECT_EQ(r.refusal.substr(0, std::string(c.decided).size()), c.decided) << r.refusal;
        EXPECT_EQ(r.candidates, c.candidates);
    }
}

// Kept in alphabetical order, as the refusal lists them: the vectors are compared position by
// position.
const std::vector<std::string> kDollars = {"AUD", "CAD", "HKD", "MXN", "NZD", "SGD", "TWD", "USD"};

TEST(ReadAny, FormsOfOneCurrencyDecide)
{
    const std::vector<AnyCase> cases = {
        {"", "1.234,56 €", "", "EUR", 1234.56, "NLMNLEUR", "the only currency of «€»"},
        {"de_DE.UTF-8", "1.234,56 €", "", "EUR", 1234.56, "NLMNLEUR", "the only currency of «€»"},
        {"", "CHF 99.–", "", "CHF", 99, "NLMNICHF", "the only currency of «CHF»"},
        {"", "12 USD", "", "USD", 12, "NLMNIUSD", "the only currency of «USD»"},
        {"", "US$5", "", "USD", 5, "NLMNLUSD", "the only currency of «US$»"},
        {"", "$5.00 USD", "", "USD", 5, "NLMNLUSD", "the only currency of «$» and «USD»"},
        {"", "E£12", "", "EGP", 12, "NLMNLEGP", "the only currency of «E£»"},
        {"", "CN¥1,200.00", "", "CNY", 1200, "NLMNLCNY", "the only currency of «CN¥»"},
        {"", "R$ 1.234,56", "", "BRL", 1234.56, "NLMNLBRL", "the only currency of «R$»"},
        {"", "1 234,56 zł", "", "PLN", 1234.56, "NLMNLPLN", "the only currency of «zł»"},
        {"", "₹12,34,567.00", "", "INR", 1234567, "NLMNLINR", "the only currency of «₹»"},
        {"", "-£5", "GBP", "GBP", -5, "NLMNLGBP", "the default currency"},
        // A default that is none of the form's currencies does not decide against the form.
        {"en_US.UTF-8", "€5", "USD", "EUR", 5, "NLMNLEUR", "the only currency of «€»"},
        {"", "₽ 100", "RUR", "RUB", 100, "NLMNLRUB", "the only currency of «₽»"},
    };
    for (const AnyCase &c : cases)
        check(c);
}

// A default or a locale decides only if its currency is among those the form could mean. "$5.00"
// with en_US and default CAD is CAD, but "5,00 $" with de_DE and default EUR stays refused, since
// EUR is not a dollar. The default is accepted in lower case and reported in upper case.
TEST(ReadAny, SharedFormsAreDecidedByTheDefaultThenTheLocale)
{
    const std::vector<AnyCase> cases = {
        {"en_US.UTF-8", "$5.00", "", "USD", 5, "NLMNLUSD", "the locale's currency"},
        {"en_AU.UTF-8", "$5.00", "", "AUD", 5, "NLMNLAUD", "the locale's currency"},
        {"ja_JP.UTF-8", "¥1,200", "", "JPY", 1200, "NLMNLJPY", "the locale's currency"},
        {"zh_CN.UTF-8", "¥1,200.50", "", "CNY", 1200.5, "NLMNLCNY", "the locale's currency"},
        {"sv_SE.UTF-8", "1 234,50 kr", "", "SEK", 1234.5, "NLMNLSEK", "the locale's currency"},
        {"en_GB.UTF-8", "£12", "", "GBP", 12, "NLMNLGBP", "the locale's currency"},
        // The default decides before the locale does.
        {"en_US.UTF-8", "$5.00", "CAD", "CAD", 5, "NLMNLCAD", "the default currency"},
        {"en_US.UTF-8", "$5.00", "cad", "CAD", 5, "NLMNLCAD", "the default currency"},
        {"", "¥1,200", "JPY", "JPY", 1200, "NLMNLJPY", "the default currency"},
        // Refused: nothing decides.
        {"", "$5.00", "", "", 0, "", "«$» could be AUD, CAD, HKD, MXN, NZD, SGD, TWD or USD", kDollars},
        {"de_DE.UTF-8", "5,00 $", "", "", 0, "", "«$» could be", kDollars},
        {"de_DE.UTF-8", "5,00 $", "EUR", "", 0, "", "«$» could be", kDollars},
        {"", "¥1,200", "", "", 0, "", "«¥» could be CNY or JPY", {"CNY", "JPY"}},
        {"de_DE.UTF-8", "¥1.200", "", "", 0, "", "«¥» could be CNY or JPY", {"CNY", "JPY"}},
        {"", "£12", "", "", 0, "", "«£» could be EGP or GBP", {"EGP", "GBP"}},
        {"de_DE.UTF-8", "12 kr", "", "", 0, "", "«kr» could be DKK, EEK, NOK or SEK", {"DKK", "EEK", "NOK", "SEK"}},
    };
    for (const AnyCase &c : cases)
        check(c);
}

// Forms that contradict each other are refused even when the default names one of them, as in "€5
// USD" with default USD. These refusals carry no candidates, unlike those of a shared form. A
// default does settle a field without any form, provided it is a currency the runtime knows.
TEST(ReadAny, TwoCurrenciesNoFormAndTheRest)
{
    const std::vector<AnyCase> cases = {
        {"", "$5 €", "", "", 0, "", "forms of two currencies: «$» (AUD, CAD, HKD, MXN, NZD, SGD, TWD, USD) and «€» (EUR)"},
        {"en_US.UTF-8", "€5 USD", "USD", "", 0, "", "forms of two currencies: «€» (EUR) and «USD» (USD)"},
        {"", "EUR 5 USD", "", "", 0, "", "forms of two currencies"},
        {"", "$5 $6 $7", "", "", 0, "", "more currency forms than an amount has"},
        {"", "1234.56", "", "", 0, "", "no currency form in the field, and no default currency"},
        {"de_DE.UTF-8", "1.234,56", "", "", 0, "", "no currency form in the field"},
        {"de_DE.UTF-8", "1.234,56", "EUR", "EUR", 1234.56, "NLMNLEUR", "the default currency: the field writes no"},
        {"", "1,234.56", "usd", "USD", 1234.56, "NLMNLUSD", "the default currency: the field writes no"},
        {"", "5", "XYZ", "", 0, "", "no currency form in the field, and the default currency XYZ is none"},
        // The currency is found; the amount is still guarded.
        {"en_US.UTF-8", "256.216,39 €", "", "", 0, "", "a separator"},
        {"", "€1 234 5", "", "", 0, "", ""},
    };
    for (const AnyCase &c : cases)
        check(c);
}

TEST(ReadAny, MissingFieldsAndWhatTheReadingHolds)
{
    monrd::Locale de = runtime().locale("de_DE.UTF-8");
    monrd::CurrencyReading empty = runtime().read_any("", &de);
    EXPECT_EQ(empty.reading.missing, monrd::Missing::empty);
    EXPECT_TRUE(empty.currency.empty());
    // Two spaces and a no-break space: a field of blanks is not empty, so it reports no_number.
    monrd::CurrencyReading blanks = runtime().read_any("  \u00A0", nullptr);
    EXPECT_EQ(blanks.reading.missing, monrd::Missing::no_number);

    monrd::CurrencyReading r = runtime().read_any("-1.234,50 €", &de);
    ASSERT_TRUE(r.reading.exact());
    // The amount is digits scaled down by places: -123450 with 2 places is -1234.50. The written
    // final zero is kept, so digits is not -12345 with 1 place.
    EXPECT_EQ(r.reading.digits, -123450);
    EXPECT_EQ(r.reading.places, 2);
    EXPECT_EQ(r.forms, std::vector<std::string>{"€"});
    EXPECT_TRUE(r.candidates.empty());
    // The input format named is one the runtime reads the same field with.
    monrd::Reading same = runtime().read(runtime().input_format(r.input_format), "-1.234,50 €", de);
    EXPECT_EQ(same.value, r.reading.value);

    // A currency chosen and its amount refused: the currency says which was tried.
    monrd::Locale us = runtime().locale("en_US.UTF-8");
    // In en_US the point and the comma have the opposite roles, so this amount does not fit the
    // locale. The currency was already settled by «€».
    monrd::CurrencyReading wrong = runtime().read_any("1.234,56 €", &us);
    EXPECT_EQ(wrong.reading.missing, monrd::Missing::refused);
    EXPECT_EQ(wrong.currency, "EUR");
    EXPECT_FALSE(wrong.refusal.empty());
}

// A mixed column, as real exports have it, read with no locale: each field its own currency.
TEST(ReadAny, AMixedColumn)
{
    // An empty currency marks a row that must give neither a currency nor a value; its value is
    // then not looked at.
    struct Row {
        const char *field;
        const char *currency;
        double value;
    };
    // «£» alone could be EGP or GBP, so the code in "£12 GBP" settles it. The last three rows give
    // nothing: an empty field, then two shared forms with no default or locale to choose by.
    const Row rows[] = {
        {"$5.00 USD", "USD", 5},   {"1.234,56 €", "EUR", 1234.56}, {"£12 GBP", "GBP", 12},
        {"CHF 99.–", "CHF", 99},   {"JPY 1,200", "JPY", 1200},     {"12,50 zł", "PLN", 12.5},
        {"A$ 7.05", "AUD", 7.05},  {"-R$ 3,20", "BRL", -3.2},      {"₩15,000", "KRW", 15000},
        {"", "", 0},               {"¥1,200", "", 0},              {"99 kr", "", 0},
    };
    for (const Row &row : rows) {
        monrd::CurrencyReading r = runtime().read_any(row.field, nullptr);
        EXPECT_EQ(r.currency, row.currency) << row.field << ": " << r.refusal;
        // has_value is false for a missing field and for a refused one, so one test serves both
        // kinds of row.
        if (*row.currency)
            EXPECT_EQ(r.reading.value, row.value) << row.field << ": " << r.refusal;
        else
            EXPECT_FALSE(r.reading.has_value()) << row.field;
    }
}

}  // namespace

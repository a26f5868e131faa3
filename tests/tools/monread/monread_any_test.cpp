// monread --any and -c NAME=ANY through the built binary: a value and a currency per field, the
// currency the field's forms name, a shared form decided by --default-currency, else the
// locale, else refused; the explanation of which forms were found and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monread_runner.h"

namespace {

using monread_test::Result;

const std::string kEuro = "\xE2\x82\xAC";
const std::string kYen = "\xC2\xA5";

Result monread(std::vector<std::string> args, const std::string &input = {})
{
    monread_test::Run how;
    how.args = std::move(args);
    how.input = input;
    return monread_test::run(how);
}

struct AnyCase {
    std::vector<std::string> options;
    std::string field;
    std::string line;  // what monread prints for it
};

TEST(MonreadAny, ValueAndCurrencyWithATabBetween)
{
    const std::vector<AnyCase> cases = {
        // One currency's forms: the currency whatever the locale, the conventions from the field.
        {{}, "1.234,56 " + kEuro, "1234.56\tEUR"},
        {{}, "USD 1,234.56-", "-1234.56\tUSD"},
        {{}, "CHF 99.\xE2\x80\x93", "99\tCHF"},
        {{"--locale", "de_DE.UTF-8"}, "-12,50 EUR", "-12.5\tEUR"},
        // Shared forms: refused unless the locale or the default currency decides.
        {{}, "$5.00", ".\t"},
        {{"--locale", "en_US.UTF-8"}, "$5.00", "5\tUSD"},
        {{"--locale", "en_AU.UTF-8"}, "$5.00", "5\tAUD"},
        {{"--locale", "ja_JP.UTF-8"}, kYen + "1,200", "1200\tJPY"},
        {{"--locale", "zh_CN.UTF-8"}, kYen + "1,200", "1200\tCNY"},
        {{"--locale", "sv_SE.UTF-8"}, "5,00 kr", "5\tSEK"},
        {{"--locale", "en_US.UTF-8"}, kYen + "1,200", ".\t"},
        // The default currency decides before the locale, and is a field's that writes none.
        {{"--locale", "en_AU.UTF-8", "--default-currency", "CAD"}, "$5.00", "5\tCAD"},
        {{"--default-currency", "usd"}, "12", "12\tUSD"},
        {{}, "12", ".\t"},
        // Forms of two currencies; currencies that share every form.
        {{}, "5 " + kEuro + " $3", ".\t"},
        {{"--default-currency", "USD"}, "5 " + kEuro + " USD", ".\t"},
        // Guarded as every read: other conventions, or no amount.
        {{"--locale", "en_US.UTF-8"}, "1.234,56 " + kEuro, ".\t"},
        {{}, "n/a", ".\t"},
        {{"--output", "fixed"}, "JPY 1,235", "1235\tJPY"},
        {{"--output", "fixed"}, "12,5 " + kEuro, "12.50\tEUR"},
    };
    for (const AnyCase &c : cases) {
        std::vector<std::string> args = {"--any"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("--");
        args.push_back(c.field);
        Result r = monread(args);
        EXPECT_EQ(r.status, 0) << c.field << ": " << r.err;
        EXPECT_EQ(r.out, c.line + "\n") << c.field;
    }
}

TEST(MonreadAny, LinesOfAMixedColumnAndTheRefusedCounted)
{
    Result r = monread({"--any", "--locale", "en_US.UTF-8"},
                       "1.234,56 " + kEuro + "\r\n$5.00\n\nCHF 99.-\nGBP 12\n5 " + kEuro + " $3\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ".\t\n5\tUSD\n.\t\n99\tCHF\n12\tGBP\n.\t\n");
    EXPECT_EQ(r.err, "monread: fields refused as not plainly an amount of one currency: 2 of 6\n");
}

TEST(MonreadAny, ExplainShowsTheFormsFoundAndWhyTheCurrency)
{
    Result decided = monread({"--any", "--locale", "en_AU.UTF-8", "--explain", "$5.00"});
    EXPECT_EQ(decided.status, 0) << decided.err;
    EXPECT_EQ(decided.out, "field 1: \"$5.00\", 5 bytes\n"
                           "  locale: en_AU.UTF-8 (lenient: its conventions, and its currency for a shared form)\n"
                           "  form: found \"$\"\n"
                           "  currency: AUD (the locale's currency, one of those of \xC2\xAB$\xC2\xBB)\n"
                           "  input format: NLMNLAUD\n"
                           "  result: a number 5\n");
    Result refused = monread({"--any", "--explain", "$5.00"});
    EXPECT_NE(refused.out.find("  candidates: AUD, CAD, HKD, MXN, NZD, SGD, TWD, USD"), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("  currency: none chosen: "), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("  result: refused ("), std::string::npos) << refused.out;
    EXPECT_EQ(refused.err, "monread: fields refused as not plainly an amount of one currency: 1 of 1\n");
}

TEST(MonreadAny, UsageErrors)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--any", "--strict", "5"}, "monread: --any reads guarded: not with --strict (--lenient or --auto)\n"},
        {{"--default-currency", "EUR", "NLMNLEUR", "5"}, "monread: --default-currency belongs to --any (or -c NAME=ANY)\n"},
        {{"--any", "--list"}, "monread: --any and --list exclude each other\n"},
        {{"--csv", "--strict", "-c", "amount=ANY"}, "monread: -c NAME=ANY reads guarded: not with --strict (--lenient or --auto)\n"},
        {{"--any", "5", "--locale", "C"},
         "monread: option --locale after the fields: options come first (monread --any [options] [FIELD...])\n"},
        {{"-c", "amount=ANY", "NLMNLEUR"},
         "monread: -c NAME=ANY belongs to --csv or --tsv (monread --any reads fields)\n"},
        {{"--csv", "--any", "-c", "amount", "NLMNLEUR", "file.csv"},
         "monread: --any names no input format: monread --csv --any [options] [FILE]\n"},
    };
    for (const auto &[args, message] : cases) {
        Result r = monread(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "");
    }
    Result unknown = monread({"--any", "--default-currency", "XYZ", "5"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.rfind("monread: unknown default currency \"XYZ\" (the currencies are AED, AUD, ", 0), 0u)
        << unknown.err;
}

const std::string kMixed = "id,amount,fee\n"
                           "1,\"1.234,56 " + kEuro + "\",EUR 1\n"
                           "2,$5.00,USD 2\n"
                           "3,,CHF 3\n"
                           "4,5 " + kEuro + " $3,x\n";

TEST(MonreadAny, TableColumnsGetAValueAndACurrencyColumn)
{
    Result r = monread({"--locale", "en_US.UTF-8", "--csv", "-c", "amount=ANY,fee=any"}, kMixed);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "id,amount,amount_value,amount_currency,fee,fee_value,fee_currency\n"
                     "1,\"1.234,56 " + kEuro + "\",,,EUR 1,1,EUR\n"
                     "2,$5.00,5,USD,USD 2,2,USD\n"
                     "3,,,,CHF 3,3,CHF\n"
                     "4,5 " + kEuro + " $3,,,x,,\n");
    EXPECT_EQ(r.err, "monread: 4 rows read; \"amount\": 1 missing, 2 refused, 0 cut; \"fee\": 0 missing, 1 refused, 0 cut\n");

    // --any reads every column without an input format of its own in any currency; with
    // --replace the value takes the amount's place and the currency follows it.
    Result replaced = monread({"--csv", "--any", "--replace", "--default-currency", "USD", "-c", "amount,fee=NLMNIUSD"}, kMixed);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(replaced.out, "id,amount,amount_currency,fee\n"
                            "1,1234.56,EUR,\n"
                            "2,5,USD,2\n"
                            "3,,,\n"
                            "4,,,\n");
}

}  // namespace

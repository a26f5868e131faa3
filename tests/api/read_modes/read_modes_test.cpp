// Reads in a mode through the runtime and the real modules: amounts as spreadsheets and bank
// statements write them, the refused reading, exact minor units, batches and explanations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "monrd/monrd.h"

namespace {

using monrd::Missing;
using monrd::Mode;

// One runtime serves all the tests. The local static is built at the first call, so it does not
// depend on the order in which globals are initialised.
monrd::Runtime &runtime()
{
    static monrd::Runtime r;
    return r;
}

struct Case {
    // In automatic mode this appears only in failure messages, because check() reads with the "C"
    // locale there.
    const char *locale;
    const char *format;
    const char *field;
    Mode mode;
    double expected;  // NaN: refused
    bool bank_markers = false;
};

constexpr double kRefused = NAN;

// Reads each field through the public interface and compares both the value and the reason for a
// missing one. A case is a refusal when its expected value is NaN.
void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        auto format = runtime().input_format(c.format);
        // Automatic reads get the "C" locale so that the conventions have to come from the field.
        // If the case's own locale were passed, a read that leaned on it would go unnoticed.
        auto locale = runtime().locale(c.mode == Mode::automatic ? "C" : c.locale);
        monrd::Reading r = runtime().read(format, c.field, locale, {c.mode, c.bank_markers});
        std::string where = std::string(c.format) + " «" + c.field + "» in " + c.locale +
                            (c.mode == Mode::automatic ? " (automatic)" : " (lenient)");
        // NaN compares unequal even to itself, so the marker has to be tested with isnan and not
        // with ==.
        if (std::isnan(c.expected)) {
            EXPECT_EQ(r.missing, Missing::refused) << where << " read " << r.value;
            // The value must be NaN as well, so that a caller who looks only at the number does
            // not take a refusal for an amount.
            EXPECT_TRUE(std::isnan(r.value)) << where;
        } else {
            // A failure here leaves check() at once and skips the cases after it, since the value
            // of a missing reading says nothing.
            ASSERT_EQ(r.missing, Missing::none) << where;
            // Exact equality is meant: the reading must be the very double that the literal in the
            // case gives, not one close to it.
            EXPECT_EQ(r.value, c.expected) << where;
        }
    }
}

// How spreadsheets write amounts in their currency formats: accounting, with a dash for zero,
// negatives in red parentheses or with U+2212, blanks of every kind.
TEST(ReadModes, SpreadsheetStyles)
{
    for (Mode mode : {Mode::lenient, Mode::automatic})
        check({
            {"en_US.UTF-8", "NLMNLUSD", "$ 1,234.56 ", mode, 1234.56},
            {"en_US.UTF-8", "NLMNLUSD", "$ (1,234.56)", mode, -1234.56},
            {"en_US.UTF-8", "NLMNLUSD", "($1,234.56)", mode, -1234.56},
            {"en_US.UTF-8", "NLMNLUSD", "$ -   ", mode, 0},
            {"en_US.UTF-8", "NLMNLUSD", "-$1,234.56", mode, -1234.56},
            {"en_US.UTF-8", "NLMNIUSD", "USD 1,234.56", mode, 1234.56},
            {"en_US.UTF-8", "NLMNIUSD", "$1,234.56", mode, 1234.56},
            {"de_DE.UTF-8", "NLMNLEUR", "1.234,56\u00A0\u20AC", mode, 1234.56},
            {"de_DE.UTF-8", "NLMNLEUR", "-1.234,56 \u20AC", mode, -1234.56},
            {"de_DE.UTF-8", "NLMNIEUR", "1.234,56 \u20AC", mode, 1234.56},
            {"de_DE.UTF-8", "NLMNLEUR", "\u20AC -", mode, 0},
            {"fr_FR.UTF-8", "NLMNLEUR", "\u22121\u202F234,56\u00A0\u20AC", mode, -1234.56},
            {"fr_FR.UTF-8", "NLMNLEUR", "1 234 567,00 \u20AC", mode, 1234567},
            {"de_CH.UTF-8", "NLMNLCHF", "CHF 1\u2019234.50", mode, 1234.5},
            {"de_CH.UTF-8", "NLMNLCHF", "CHF-1'234.50", mode, -1234.5},
            {"ja_JP.UTF-8", "NLMNLJPY", "\u00A51,235", mode, 1235},
            {"ja_JP.UTF-8", "NLMNLJPY", "-\uFFE51,235", mode, -1235},
            {"en_IN.UTF-8", "NLMNLINR", "\u20B912,34,567.50", mode, 1234567.5},
            {"ru_RU.UTF-8", "NLMNLRUB", "1\u00A0234,56\u00A0\u20BD", mode, 1234.56},
            {"tr_TR.UTF-8", "NLMNLTRY", "\u20BA1.234,56", mode, 1234.56},
            {"he_IL.UTF-8", "NLMNLILS", "\u200F\u20AA\u00A01,234.56", mode, 1234.56},
            {"ar_AE.UTF-8", "NLMNLAED",
             "\u200F\u0661\u066C\u0662\u0663\u0664\u066B\u0665\u0666\u00A0\u062F.\u0625.\u200F", mode, 1234.56},
            {"en_US.UTF-8", "NLMNLUSD", "n/a", mode, kRefused},
            {"en_US.UTF-8", "NLMNLUSD", "#VALUE!", mode, kRefused},
            {"en_US.UTF-8", "NLMNLUSD", "1e-2", mode, kRefused},
            {"en_US.UTF-8", "NLMNLUSD", "\u20AC 5.00", mode, kRefused},
        });
}

// Bank statements: a marker for debit and credit, trailing minus signs, codes before amounts.
TEST(ReadModes, BankStatementStyles)
{
    // The last two rows are the limits of the markers. Without the option "DR" is just unknown
    // text, and with it a minus in front makes two signs; both are refused. In the rand row the
    // leading "R" is the symbol while the one in "CR" belongs to the marker.
    for (Mode mode : {Mode::lenient, Mode::automatic})
        check({
            {"de_DE.UTF-8", "NLMNIEUR", "1.234,56 DR", mode, -1234.56, true},
            {"de_DE.UTF-8", "NLMNIEUR", "1.234,56 CR", mode, 1234.56, true},
            {"de_DE.UTF-8", "NLMNIEUR", "EUR 1.234,56-", mode, -1234.56, true},
            {"en_GB.UTF-8", "NLMNLGBP", "\u00A35.00 DB", mode, -5, true},
            {"en_GB.UTF-8", "NLMNLGBP", "\u00A35.00 Cr", mode, 5, true},
            {"en_GB.UTF-8", "NLMNLGBP", "DR \u00A35.00", mode, -5, true},
            {"en_ZA.UTF-8", "NLMNLZAR", "R 1 234.56 CR", mode, 1234.56, true},
            {"en_GB.UTF-8", "NLMNLGBP", "\u00A35.00 DR", mode, kRefused, false},
            {"en_GB.UTF-8", "NLMNLGBP", "-\u00A35.00 DR", mode, kRefused, true},
        });
}

// Amounts of one locale under another's conventions: refused, never a wrong number.
TEST(ReadModes, TheWrongLocaleIsRefusedNotMisread)
{
    // The first and last rows hold the same field. Under en_US the comma after the point breaks
    // the conventions and the read is refused; automatic mode sees points and commas in a
    // consistent order and gives 256216.39.
    check({
        {"en_US.UTF-8", "NLMNLEUR", "256.216,39 \u20AC", Mode::lenient, kRefused},
        {"en_US.UTF-8", "NLMNLEUR", "1,5", Mode::lenient, kRefused},
        {"de_DE.UTF-8", "NLMNLUSD", "$1,234.56", Mode::lenient, kRefused},
        {"de_DE.UTF-8", "NLMNLJPY", "\u00A51,235", Mode::lenient, kRefused},
        {"en_US.UTF-8", "NLMNLEUR", "256.216,39 \u20AC", Mode::automatic, 256216.39},
    });
}

TEST(ReadModes, BankMarkersAloneReadLeniently)
{
    auto gbp = runtime().input_format("NLMNLGBP");
    auto gb = runtime().locale("en_GB.UTF-8");
    // The options ask for a strict read with bank markers. The markers need the guarded
    // preparation, so the read is made leniently, and explain() reports the mode that was used,
    // not the one requested.
    monrd::Reading r = runtime().read(gbp, "\u00A35.00 DR", gb, {Mode::strict, true});
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r.value, -5);
    EXPECT_EQ(runtime().explain(gbp, "\u00A35.00 DR", gb, {Mode::strict, true}).mode, Mode::lenient);
}

TEST(ReadModes, EmptyFieldsKeepTheHostsMissingValue)
{
    auto eur = runtime().input_format("NLMNLEUR");
    auto de = runtime().locale("de_DE.UTF-8");
    for (Mode mode : {Mode::lenient, Mode::automatic}) {
        // The strict read supplies the reference value, so the test does not have to spell out
        // what the host returns for an empty field.
        monrd::Reading strict = runtime().read(eur, "", de, {Mode::strict, false});
        monrd::Reading r = runtime().read(eur, "", de, {mode, false});
        EXPECT_EQ(r.missing, Missing::empty);
        // Compares bit patterns, because two NaNs are never equal with == and a difference in
        // their payload would otherwise stay hidden.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.value), std::bit_cast<std::uint64_t>(strict.value));
        // Blanks are kept apart from an empty field: they give no_number, not empty.
        EXPECT_EQ(runtime().read(eur, "   ", de, {mode, false}).missing, Missing::no_number);
    }
}

TEST(ReadModes, StrictReadsAreWhatTheyWere)
{
    auto eur = runtime().input_format("NLMNLEUR");
    auto us = runtime().locale("en_US.UTF-8");
    // Strict reads take the text as it stands, mistakes included.
    monrd::Reading strict = runtime().read(eur, "256.216,39 \u20AC", us, {Mode::strict, false});
    ASSERT_TRUE(strict.has_value());
    // With the en_US conventions the point after 256 is the decimal point and the comma is skipped
    // as grouping, so the digits 216 and 39 run together into 256.21639.
    EXPECT_EQ(strict.value, 256.21639);
    // The default read, with options or without, is the guarded one, which refuses it.
    EXPECT_EQ(runtime().read(eur, "256.216,39 \u20AC", us, {}).missing, Missing::refused);
    // Leaving the options out must behave like passing empty ones. Both are guarded, so neither
    // gives the misread number above.
    EXPECT_EQ(runtime().read(eur, "256.216,39 \u20AC", us).missing, Missing::refused);
}

// A guarded read never reads a prefix of a field as if it were the field.
TEST(ReadModes, AFieldCutByTheWidthIsRefusedUnlessItLosesOnlyBlanks)
{
    // The 4 and the 5 in the format names are field widths, counted in bytes.
    auto eur4 = runtime().input_format("NLMNLEUR4.");
    auto eur5 = runtime().input_format("NLMNLEUR5.");
    auto de = runtime().locale("de_DE.UTF-8");
    for (Mode mode : {Mode::lenient, Mode::automatic}) {
        EXPECT_EQ(runtime().read(eur4, "12345", de, {mode, false}).missing, Missing::refused);
        // The first five bytes are "1.234", which de_DE would read as 1234. The refusal has to
        // come from noticing the cut, since the part that is left looks like a good amount.
        EXPECT_EQ(runtime().read(eur5, "1.234.567,89 \u20AC", de, {mode, false}).missing, Missing::refused);
        // The width drops three blanks and no digit, so the amount is complete and the read
        // succeeds.
        monrd::Reading r = runtime().read(eur4, "1234   ", de, {mode, false});
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r.value, 1234);
    }
    // The host's read takes the first four bytes, as it always has.
    EXPECT_EQ(runtime().read(eur4, "12345", de, {Mode::strict, false}).value, 1234);
}

TEST(ReadModes, BatchesReadAsSingleFields)
{
    auto eur = runtime().input_format("NLMNLEUR");
    auto c = runtime().locale("C");
    // One field for each kind of outcome: an amount, an empty field, an ambiguous mark, text
    // without a number and a negative amount. A batch that let one result affect the next would
    // show up here.
    std::vector<std::string_view> fields = {"1.234,56 \u20AC", "", "1,234", "x", "-5"};
    std::vector<monrd::Reading> out(fields.size());
    runtime().read(eur, fields, c, out, {Mode::automatic, false});
    for (std::size_t i = 0; i < fields.size(); ++i) {
        monrd::Reading one = runtime().read(eur, fields[i], c, {Mode::automatic, false});
        EXPECT_EQ(out[i].missing, one.missing) << fields[i];
        // The values of missing readings are NaN, so they too are compared by their bits.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[i].value), std::bit_cast<std::uint64_t>(one.value));
    }
    // A fixed expectation beside the comparison: both ways of reading could agree and still be
    // wrong about the ambiguous "1,234".
    EXPECT_EQ(out[2].missing, Missing::refused);
    std::vector<monrd::Reading> short_out(2);
    // Five fields do not fit in two readings. The call has to throw instead of writing past the
    // end or filling only a part.
    EXPECT_THROW(runtime().read(eur, fields, c, short_out, {Mode::automatic, false}), monrd::Error);
}

TEST(ReadModes, ExplanationsShowThePreparedTextAndTheGuard)
{
    auto eur = runtime().input_format("NLMNLEUR");
    auto de = runtime().locale("de_DE.UTF-8");
    monrd::Explanation e = runtime().explain(eur, "\u22121\u00A0234,56\u00A0\u20AC", de, {Mode::lenient, false});
    EXPECT_EQ(e.mode, Mode::lenient);
    // The sign has become an ASCII minus and the blanks and the symbol are gone, but the comma
    // stays, because the text is still to be read with the de_DE conventions.
    EXPECT_EQ(e.prepared, "-1234,56");
    EXPECT_EQ(e.guard_reason, "");
    EXPECT_EQ(e.reading.value, -1234.56);
    EXPECT_FALSE(e.conventions.empty());

    e = runtime().explain(eur, "1,5", runtime().locale("en_US.UTF-8"), {Mode::lenient, false});
    EXPECT_EQ(e.reading.missing, Missing::refused);
    EXPECT_NE(e.guard_reason, "");
    // The guard decides before any numeric routine runs, so a refused field leaves no calls to
    // list.
    EXPECT_TRUE(e.numeric_calls.empty());

    e = runtime().explain(eur, "1.234,56 \u20AC", runtime().locale("C"), {Mode::automatic, false});
    // Here the point is plain even though the field had a comma: an automatic read prepares the
    // text for the "C" locale.
    EXPECT_EQ(e.prepared, "1234.56");
    EXPECT_EQ(e.reading.value, 1234.56);
}

// Minor units are the currency's (cents, yen, fils), worked out from the field's digits: exact
// for every amount whose units fit in 63 bits, far beyond the doubles that hold every cent.
TEST(MinorUnits, FromTheFieldsDigitsAtTheCurrencysMinorUnits)
{
    auto eur = runtime().input_format("NLMNLEUR");
    auto eur3 = runtime().input_format("NLMNLEUR12.3");  // the format's decimals change nothing
    auto jpy = runtime().input_format("NLMNLJPY");
    auto aed = runtime().input_format("NLMNIAED");
    auto de = runtime().locale("de_DE.UTF-8");
    auto c = runtime().locale("C");
    // Rows refer to the formats above instead of copying them, so those have to outlive the table.
    struct Row {
        const monrd::InputFormat &format;
        const char *field;
        Mode mode;
        // Empty means that no whole number of units can be given. With two decimals INT64_MAX is
        // 92233720368547758,07, so one cent more no longer fits. For eur3, "1,234" would be 123.4
        // cents, as the three decimals of the format do not change the currency's two.
        std::optional<std::int64_t> units;
    } rows[] = {
        {eur, "1.234,50 \u20AC", Mode::lenient, 123450},
        {eur, "-1.234,56 \u20AC", Mode::lenient, -123456},
        {eur, "0,1", Mode::lenient, 10},
        {eur, "12 \u20AC", Mode::lenient, 1200},
        {eur, "90071992547409,90 \u20AC", Mode::lenient, 9007199254740990},   // beyond 2^52 cents
        {eur, "74025307160194,01 \u20AC", Mode::lenient, 7402530716019401},
        {eur, "92233720368547758,07", Mode::lenient, INT64_MAX},              // the last that fits
        {eur, "92233720368547758,08", Mode::lenient, std::nullopt},
        {eur3, "1,234", Mode::lenient, std::nullopt},                        // a tenth of a cent
        {jpy, "\u00A51.235", Mode::automatic, 1235},
        {aed, "AED 1.500", Mode::lenient, 150000},                            // de_DE groups with "."
        {aed, "AED 1,5", Mode::lenient, 150},
        {eur, "1,5", Mode::strict, 150},                                     // from the double
    };
    for (const Row &row : rows) {
        monrd::Reading r = runtime().read(row.format, row.field, row.mode == Mode::automatic ? c : de,
                                          {row.mode, false});
        if (row.units) {
            ASSERT_TRUE(r.has_value()) << row.field;
            // Guarded reads keep the field's digits and count as exact. A strict read has only its
            // double, so it must not claim to be.
            EXPECT_EQ(r.exact(), row.mode != Mode::strict) << row.field;
        }
        EXPECT_EQ(row.format.minor_units(r), row.units) << row.field;
        // The refusal text and the units exclude each other: a null pointer exactly when there are
        // units, a reason when there are none.
        EXPECT_EQ(row.format.minor_units_refusal(r) == nullptr, row.units.has_value()) << row.field;
    }
    EXPECT_EQ(eur.minor_unit_digits(), 2);
    EXPECT_EQ(jpy.minor_unit_digits(), 0);
}

// A strict read knows only its double: minor units where it is small enough that no two amounts
// at those digits share it.
TEST(MinorUnits, FromAStrictReadsDoubleOnlyWhereItIsSure)
{
    auto eur = runtime().input_format("NLMNLEUR");
    auto jpy = runtime().input_format("NLMNLJPY");
    // These rows skip reading altogether. Each double goes straight into a Reading, so there are
    // no field digits to fall back on and the units have to come from the value alone.
    struct Row {
        const monrd::InputFormat &format;
        double value;
        // Scaling needs rounding and then a check: 0.29 * 100 is slightly below 29 in doubles, so
        // cutting it off would give 28. Rounding alone would be too generous, as it would turn
        // 12.345 into whole cents.
        std::optional<std::int64_t> units;
    } rows[] = {
        {eur, 1234.5, 123450},
        {eur, -1234.56, -123456},
        {eur, 0.29, 29},
        {eur, -0.0, 0},
        {eur, 12.345, std::nullopt},                      // not exact at cents
        {eur, 0.1 + 0.2, std::nullopt},                   // 0.30000000000000004
        {eur, 9007199254740.99, 900719925474099},         // below 2^50 cents
        {eur, 90071992547409.91, std::nullopt},           // beyond: the double cannot say
        {eur, 1e16, std::nullopt},
        {jpy, 1235, 1235},
        {jpy, 1235.5, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.format.minor_units({row.value, Missing::none}), row.units) << row.value;
    // Whatever the reason for a missing reading, there are no units, so it cannot pass for an
    // amount of zero.
    for (Missing missing : {Missing::empty, Missing::no_number, Missing::refused})
        EXPECT_EQ(eur.minor_units({NAN, missing}), std::nullopt);
}

}  // namespace

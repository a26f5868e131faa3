// Text aimed at the edges of the grammar, read through the runtime and the real modules in real
// locales: every field either reads as its one true value or is refused, in every guarded mode
// it is listed for. Each refusal names the rule it broke.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "monrd/monrd.h"

namespace {

using monrd::Missing;
using monrd::Mode;

// One runtime serves all the tests. The function-local static is built on the first call, so
// nothing is loaded until a test asks for it.
monrd::Runtime &runtime()
{
    static monrd::Runtime r;
    return r;
}

// NaN equals nothing, itself included, so check() must recognise a refusal row with isnan; an ==
// against this constant would never hold.
constexpr double kRefused = NAN;

// Bit flags, so that both is lenient | automatic (1 | 2 = 3) and one mask test in check() answers
// for either mode.
enum Modes { lenient = 1, automatic = 2, both = 3 };

struct Case {
    const char *locale;  // for lenient reads; automatic reads consult none
    const char *format;
    const char *field;
    Modes modes;
    // Compared with == and no tolerance: a reading must be the very double the literal gives, so
    // -1234.56 has to come back as exactly that.
    double expected;  // kRefused: must be refused
};

// Reads each row once for each mode it lists. A row marked both has one expected value for two
// different reads, one under its own locale and one under "C", so list a single mode where the two
// differ. The EXPECT macros don't stop the loop, so one run shows every failing row.
void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        auto format = runtime().input_format(c.format);
        for (Mode mode : {Mode::lenient, Mode::automatic}) {
            // The bare names are this file's flags, not the runtime's Mode values. A row marked
            // automatic (2) gives 2 & 1 = 0 for the lenient pass and is skipped, then 2 & 2 for
            // the automatic pass and runs.
            if (!(c.modes & (mode == Mode::lenient ? lenient : automatic)))
                continue;
            auto locale = runtime().locale(mode == Mode::automatic ? "C" : c.locale);
            std::string where = std::string(c.format) + " «" + c.field + "» " +
                                (mode == Mode::automatic ? "automatic" : std::string("lenient in ") + c.locale);
            // explain() is used because it returns the guard's reason along with the reading; both
            // branches below need it, one to require it and one to print it.
            monrd::Explanation e = runtime().explain(format, c.field, locale, {mode, false});
            if (std::isnan(c.expected)) {
                EXPECT_EQ(e.reading.missing, Missing::refused) << where << " read " << e.reading.value;
                // A refusal without a reason fails too, so a field can't pass here merely by being
                // unreadable with no rule named.
                EXPECT_NE(e.guard_reason, "") << where;
            } else {
                EXPECT_EQ(e.reading.missing, Missing::none) << where << ": " << e.guard_reason;
                EXPECT_EQ(e.reading.value, c.expected) << where;
            }
        }
    }
}

TEST(HostileFields, TwoAmountsNeverMerge)
{
    check({
        {"en_US.UTF-8", "NLMNLUSD", "$5 $100.00", both, kRefused},
        {"de_DE.UTF-8", "NLMNLEUR", "5 \u20AC 100 \u20AC", both, kRefused},
        {"de_DE.UTF-8", "NLMNLEUR", "1 \u20AC 234", both, kRefused},
        {"ja_JP.UTF-8", "NLMNLJPY", "\u00A55\u00A5000", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "5 -3", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$5 (3)", both, kRefused},
        {"en_US.UTF-8", "NLMNIUSD", "USD 5 USD 7", both, kRefused},
        {"de_DE.UTF-8", "NLMNLEUR", "1.234,56 \u20AC 7", both, kRefused},
    });
}

// A group of three after a lone zero could be read two ways: German "0.110" is 110 if the dot
// groups and 0.11 if it is a point. Neither is accepted. "0.11" has only two digits after the dot,
// so grouping is ruled out and it reads.
TEST(HostileFields, ALeadingZeroGroupIsNoGrouping)
{
    check({
        {"de_DE.UTF-8", "NLMNLEUR", "0.110 \u20AC", lenient, kRefused},
        {"de_DE.UTF-8", "NLMNLEUR", "-0.500 \u20AC", lenient, kRefused},
        {"ja_JP.UTF-8", "NLMNLJPY", "\u00A50.758", automatic, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "0,110", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "00,110", both, kRefused},
        {"fr_FR.UTF-8", "NLMNLEUR", "0 110 \u20AC", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "0.11", both, 0.11},                // a point, not a group
        {"en_US.UTF-8", "NLMNLUSD", "007", both, 7},                    // zeros without grouping
    });
}

// The dot in "Rs.45" belongs to the currency form, so the amount is 45 and not 0.45, while in
// "$.99" nothing but the number can own the dot. "Fr. 12.–" has one of each: the first dot ends
// the form, the second is a point whose dash stands for no decimals.
TEST(HostileFields, ACurrencyFormsDotIsNeverTheDecimalPoint)
{
    check({
        {"en_IN.UTF-8", "NLMNLINR", "Rs.45", both, 45},
        {"en_IN.UTF-8", "NLMNIINR", "Rs.45", both, 45},
        {"id_ID.UTF-8", "NLMNLIDR", "Rp.45", automatic, 45},
        {"bg_BG.UTF-8", "NLMNLBGN", "\u043B\u0432.1", lenient, 1},
        {"de_CH.UTF-8", "NLMNLCHF", "Fr. 12.\u2013", both, 12},
        {"pl_PL.UTF-8", "NLMNLPLN", "z\u0142.45", both, kRefused},        // a form's letters, then a dot
        {"en_US.UTF-8", "NLMNLUSD", "$.99", both, 0.99},                 // after a sign: a point
    });
}

// "AED 1,000" under a comma-point locale would be 1 with three decimals and 1000 with grouping, so
// it is refused. The same dirham text, 1.500, appears twice because only the lenient read has the
// ar_AE locale to vouch for three decimals.
TEST(HostileFields, DecimalsAreTheCurrencysNotTheInputFormats)
{
    check({
        {"de_DE.UTF-8", "NLMNIAED", "AED 1,000", lenient, kRefused},
        {"de_DE.UTF-8", "NLMNIEGP", "EGP 1,000", lenient, kRefused},
        {"de_DE.UTF-8", "NLMNIILS", "ILS 1,000", lenient, kRefused},
        {"en_US.UTF-8", "NLMNITRY", "TRY 1.000", lenient, kRefused},
        {"ar_AE.UTF-8", "NLMNLAED", "\u062F.\u0625. 1.500", lenient, 1.5},  // ar_AE writes three
        {"ar_AE.UTF-8", "NLMNLAED", "\u062F.\u0625. 1.500", automatic, kRefused},
        {"de_DE.UTF-8", "NLMNLEUR", "1,789 \u20AC", automatic, kRefused},
        {"ja_JP.UTF-8", "NLMNLJPY", "\u00A51.252", automatic, 1252},      // no decimals: grouping
        {"ja_JP.UTF-8", "NLMNLJPY", "\u00A51.5", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1.234", lenient, kRefused},
    });
}

// The number after the currency code is the field width. Four characters of "$1,234,567.89" are
// "$1,2", a plausible but wrong amount. In the last row the width covers all of "$1.5" and only
// blanks lie beyond it, so nothing is lost.
TEST(HostileFields, AFieldCutByTheWidthIsRefused)
{
    check({
        {"de_DE.UTF-8", "NLMNLEUR5.", "1.234.567,89 \u20AC", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD4.", "$1,234,567.89", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD4.", "$1.5    ", both, 1.5},
    });
}

// Text other software wrote, which the host's own read takes for another number in the
// matching locale.
TEST(HostileFields, OtherWritersConventionsUnderTheMatchingLocale)
{
    // Skipping a mark as a separator changes the size of the number: "R0,01" would become 1,
    // "R12,34" would become 1234, and "USD 1.50" in German would become 150. The last row has
    // Indian groups of two, which a dollar amount may not use.
    check({
        {"en_ZA.UTF-8", "NLMNLZAR", "R0,01", lenient, kRefused},
        {"en_ZA.UTF-8", "NLMNLZAR", "R12,34", lenient, kRefused},
        {"en_ZA.UTF-8", "NLMNLZAR", "R1 234,56", lenient, kRefused},
        {"de_DE.UTF-8", "NLMNIUSD", "USD 1.50", lenient, kRefused},
        {"de_DE.UTF-8", "NLMNLEUR", "1,234.56 \u20AC", lenient, kRefused},
        {"en_US.UTF-8", "NLMNLEUR", "256.216,39 \u20AC", lenient, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "1'234.50", lenient, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "12,34,567.00", both, kRefused},
    });
}

// A longer form must not be accepted for the shorter one inside it: "US$5" is not Australian
// dollars though it contains "$5". "1e3", "0x10", "nan" and "inf" are listed because strtod takes
// them all as numbers. The control-byte literal is split in two because \x would otherwise swallow
// the digits 12 as well.
TEST(HostileFields, FormsOfOtherCurrenciesAndStrayCharacters)
{
    check({
        {"en_AU.UTF-8", "NLMNLAUD", "US$5", both, kRefused},
        {"en_AU.UTF-8", "NLMNLAUD", "A$5", both, 5},
        {"en_US.UTF-8", "NLMNLUSD", "$CA 5", both, kRefused},            // «$» then more: CAD
        {"en_US.UTF-8", "NLMNLUSD", "$ CA 5", both, kRefused},
        {"sv_SE.UTF-8", "NLMNLSEK", "5 kr", both, 5},
        {"en_US.UTF-8", "NLMNLUSD", "\u20AC5.00", both, kRefused},
        {"en_GB.UTF-8", "NLMNLGBP", "E\u00A35", both, kRefused},
        {"en_US.UTF-8", "NLMNIUSD", "EUR 5", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$5x", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "5\x01" "12", both, kRefused},        // a control byte
        {"en_US.UTF-8", "NLMNLUSD", "5%", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "1e3", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "0x10", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "nan", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "inf", both, kRefused},
    });
}

// Parentheses count as a minus sign, so "-($5)" has two signs and is refused, not read as 5 or -5.
// A symbol and a code may both appear if the number stands between them; the same form twice is
// refused even then.
TEST(HostileFields, SignsAndFormsInEveryPlaceButOneOfEach)
{
    check({
        {"en_US.UTF-8", "NLMNLUSD", "-$5", both, -5},
        {"en_US.UTF-8", "NLMNLUSD", "$-5", both, -5},
        {"en_US.UTF-8", "NLMNLUSD", "5 $-", both, -5},
        {"en_US.UTF-8", "NLMNLUSD", "5- $", both, -5},
        {"en_US.UTF-8", "NLMNLUSD", "($5)", both, -5},
        {"en_US.UTF-8", "NLMNLUSD", "$(5)", both, -5},
        {"de_DE.UTF-8", "NLMNLEUR", "1.234,56-", both, -1234.56},
        {"en_US.UTF-8", "NLMNLUSD", "$1,234.56 USD", both, 1234.56},      // symbol and code
        {"en_US.UTF-8", "NLMNLUSD", "USD $1,234.56", both, kRefused},     // on one side
        {"en_US.UTF-8", "NLMNLUSD", "$5 $", both, kRefused},              // the symbol twice
        {"en_US.UTF-8", "NLMNLUSD", "USD 5 USD", both, kRefused},         // the code twice
        {"en_US.UTF-8", "NLMNLUSD", "-$-5", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "-($5)", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "+5-", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "(5", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "5)(", both, kRefused},
    });
}

// After a decimal point a dash stands for absent decimals, so "12,–" is 12, but the point alone is
// refused as unfinished. "$1,23" splits by mode: under en_US the comma is a separator with a group
// of two, while automatic has no locale to say so and takes it as a point. The Arabic row carries
// no currency form at all.
TEST(HostileFields, PointsSeparatorsAndDashes)
{
    check({
        {"de_DE.UTF-8", "NLMNLEUR", "12,\u2013 \u20AC", both, 12},
        {"de_DE.UTF-8", "NLMNLEUR", "12,- \u20AC", both, 12},
        {"de_DE.UTF-8", "NLMNLEUR", "1.234,\u2014", both, 1234},
        {"de_DE.UTF-8", "NLMNLEUR", "12, \u20AC", both, kRefused},        // a point with nothing after it
        {"en_US.UTF-8", "NLMNLUSD", "$12.", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1,234,", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1,-", lenient, kRefused},           // a dash after a separator
        {"en_US.UTF-8", "NLMNLUSD", "$1..5", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1.2.3", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1,234.56.7", both, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1,23", lenient, kRefused},
        {"en_US.UTF-8", "NLMNLUSD", "$1,23", automatic, 1.23},          // a comma point
        {"en_US.UTF-8", "NLMNLUSD", "$1 234,567", lenient, kRefused},    // two separators
        {"ar_AE.UTF-8", "NLMNLAED", "\u0665\u066B\u0665", both, 5.5},     // Arabic point
    });
}

}  // namespace

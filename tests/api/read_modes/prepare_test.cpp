// The preparation and the guard on their own: each case a field, a mode and conventions, and
// the plain amount it must give ("-1234.56") or the refusal.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "api/read_modes/currency_aliases.h"
#include "api/read_modes/currency_facts.h"
#include "api/read_modes/prepare.h"

namespace {

using monrd::detail::Conventions;
using monrd::detail::Prepared;
using monrd::detail::PrepareRequest;
using monrd::detail::Verdict;

// Builds a set of conventions from literals. Each byte of grouping is a group size counted from
// the right, so "\3\2" means a last group of three digits and groups of two before it, and
// grouping_of turns that string into the form the guard uses.
Conventions make(std::string_view point, std::string_view separator, std::string_view grouping)
{
    Conventions c;
    c.point = point;
    c.separator = separator;
    c.grouping = monrd::detail::grouping_of(grouping);
    return c;
}

const Conventions kEnglish = make(".", ",", "\3\3");
const Conventions kGerman = make(",", ".", "\3\3");
const Conventions kFrench = make(",", "\u202F", "\3\3");
const Conventions kSwiss = make(".", "\u2019", "\3\3");
const Conventions kIndian = make(".", ",", "\3\2");
// With no point, separator or grouping, bare digits are the one accepted shape: "150" passes,
// while "1.50" and "1,234" are refused.
const Conventions kNone = make("", "", "");

// check() recognises these two by pointer, not by text. A case must name the constant itself,
// since a literal with the same words could have another address and would then be compared as an
// amount.
constexpr const char *kNoNumber = "(no number)";
constexpr const char *kRefused = "(refused)";

struct Case {
    const char *field;
    const char *code;            // the currency whose forms are removed
    const Conventions *locale;   // null: automatic
    const char *expected;        // the plain amount, kNoNumber or kRefused
    // It is 2 unless a case says otherwise: the yen cases pass 0 and some dirham cases 3. Because
    // it stands before bank_markers, a case that sets the markers has to spell out the decimals
    // too.
    int decimals = 2;
    bool bank_markers = false;
};

// Turns a case into a request and returns what prepare() filled in. The limit is not set here, so
// these cases run under the request's default limit.
Prepared run(const Case &c)
{
    PrepareRequest request;
    request.field = c.field;
    request.aliases = monrd::detail::currency_aliases(c.code);
    request.currency = c.code;
    request.decimals = c.decimals;
    // The currency's usual groupings are supplied just for automatic cases. A lenient case takes
    // its grouping from the locale's conventions instead.
    if (c.locale == nullptr)
        request.groupings = monrd::detail::currency_facts(c.code)->groupings;
    // The flag and the null conventions pointer go together: automatic cases have no locale to
    // follow, and lenient ones must carry one. The random test below keeps the same pairing.
    request.automatic = c.locale == nullptr;
    request.conventions = c.locale;
    request.bank_markers = c.bank_markers;
    Prepared out;
    monrd::detail::prepare(request, out);
    return out;
}

// Runs each case and sorts it by its expected verdict. The EXPECT macros let the remaining cases
// run after a failure, so the field, currency and mode go into the message to tell which one
// failed.
void check(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        Prepared p = run(c);
        std::string where = std::string("«") + c.field + "» " + c.code +
                            (c.locale == nullptr ? " automatic" : " lenient");
        if (c.expected == kRefused) {
            // A refusal must also give a reason, because an explanation shows that text to the
            // user.
            EXPECT_EQ(p.verdict, Verdict::refused) << where << " gave " << p.plain_text();
            EXPECT_STRNE(p.reason, "") << where;
        } else if (c.expected == kNoNumber) {
            EXPECT_EQ(p.verdict, Verdict::no_number) << where << ": " << p.reason;
        } else {
            EXPECT_EQ(p.verdict, Verdict::amount) << where << ": " << p.reason;
            // Compares the text, not the number, so the decimals have to come through as written:
            // "5.00" must not become "5", nor "1234.5" become "1234.50".
            EXPECT_EQ(p.plain_text(), c.expected) << where;
        }
    }
}

TEST(Prepare, LenientSpacesMarksDigitsAndDashes)
{
    check({
        {"1.234,56\u00A0\u20AC", "EUR", &kGerman, "1234.56"},
        {"1\u00A0234,56 \u20AC", "EUR", &kGerman, "1234.56"},       // a space starting a group
        {"1\u202F234\u202F567,89 \u20AC", "EUR", &kGerman, "1234567.89"},
        {"1 234,56 \u20AC", "EUR", &kFrench, "1234.56"},             // another space than the locale's
        {"12 34,56 \u20AC", "EUR", &kFrench, kRefused},              // a space inside a group
        {"\u22121.234,56 \u20AC", "EUR", &kGerman, "-1234.56"},      // MINUS SIGN
        {"\u20131.234,56 \u20AC", "EUR", &kGerman, "-1234.56"},      // EN DASH
        {"\u200F\u0661\u066C\u0662\u0663\u0664\u066B\u0665\u0666 \u062F.\u0625.\u200F", "AED",
         &kEnglish, "1234.56"},                                      // Arabic-Indic digits, bidi marks
        {"\u200E-\u200E\u20AA 12.50", "ILS", &kEnglish, "-12.50"},
        {"CHF 1'234.50", "CHF", &kSwiss, "1234.50"},                   // any apostrophe for U+2019
        {"CHF 1\u2019234.50", "CHF", &kSwiss, "1234.50"},
        {"\u20B9 12,34,567.00", "INR", &kIndian, "1234567.00"},     // groups of 3 then 2
        {"\u20B9 1,234,567.00", "INR", &kIndian, "1234567.00"},      // or of threes
    });
}

TEST(Prepare, LenientSymbolsAsOtherSoftwareWritesThem)
{
    // The symbol has to go completely. Were only "$" taken from "US$ 5.00", the letters "US" would
    // stay behind, and leftover letters lead to a refusal, as "12 abc" does further down.
    check({
        {"CHF 5.00", "CHF", &kSwiss, "5.00"},
        {"SFr. 5.00", "CHF", &kSwiss, "5.00"},
        {"\u00A51,235", "JPY", &kEnglish, "1235", 0},                // U+00A5, not the table's U+FFE5
        {"\uFFE51,235", "JPY", &kEnglish, "1235", 0},
        {"\u20BD 5,00", "RUB", &kGerman, "5.00"},
        {"5,00 \u043B\u0432.", "BGN", &kGerman, "5.00"},
        {"RM5.00", "MYR", &kEnglish, "5.00"},
        {"EUR 5,00", "EUR", &kGerman, "5.00"},
        {"US$ 5.00", "USD", &kEnglish, "5.00"},
        {"$5.00", "USD", &kEnglish, "5.00"},
        {"\u20AC5.00", "USD", &kEnglish, kRefused},                  // another currency's symbol
        {"5.00 CR", "ZAR", &kEnglish, kRefused},                     // "R" is not removed from "CR"
    });
}

// Forms the locale data lacks but invoices, shops and spreadsheets write: a dotted abbreviation
// goes whole, so that its period is not taken for a decimal point.
TEST(Prepare, LenientFormsTheLocaleDataLacks)
{
    // Forms belong to a currency: "Rs. 1,234.50" is an amount in INR and a refusal in IDR. Once
    // "Rp." is gone, "15.000" under the German conventions has three digits after a grouping
    // point, so it is fifteen thousand and not fifteen.
    check({
        {"Rs. 1,234.50", "INR", &kIndian, "1234.50"},
        {"Rs.12,34,567.00", "INR", &kIndian, "1234567.00"},
        {"Rs 1,234.50", "INR", &kIndian, "1234.50"},
        {"\u0930\u0941 1,234.50", "INR", &kIndian, "1234.50"},
        {"1.234,50 TL", "TRY", &kGerman, "1234.50"},
        {"12,50 $ CA", "CAD", &kFrench, "12.50"},
        {"12,50\u00A0$\u00A0CA", "CAD", &kFrench, "12.50"},
        {"12,50 $CA", "CAD", &kFrench, "12.50"},
        {"1,234\u5186", "JPY", &kEnglish, "1234", 0},
        {"1,234.50\u5143", "CNY", &kEnglish, "1234.50"},
        {"RMB 1,234.50", "CNY", &kEnglish, "1234.50"},
        {"Rp. 15.000", "IDR", &kGerman, "15000"},
        {"Rp.15.000,50", "IDR", &kGerman, "15000.50"},
        {"kr. 12,50", "DKK", &kGerman, "12.50"},
        {"Fr. 12.50", "CHF", &kSwiss, "12.50"},
        {"Fr.12.50", "CHF", &kSwiss, "12.50"},
        {"12,50 K\u010D", "CZK", &kFrench, "12.50"},
        {"Rs. 1,234.50", "IDR", &kIndian, kRefused},                 // another currency's form
    });
}

// A blank inside a form («£ RU», «£ E») stands for any run of blanks, none included; neither
// currency has the form without its blank.
TEST(Prepare, ABlankInAFormMatchesAnyRunOfBlanks)
{
    check({
        {"\u00A3 RU 5.00", "GBP", &kEnglish, "5.00"},
        {"\u00A3RU 5.00", "GBP", &kEnglish, "5.00"},
        {"\u00A3   RU 5.00", "GBP", &kEnglish, "5.00"},
        {"\u00A3\tRU 5.00", "GBP", &kEnglish, "5.00"},
        {"5,00 \u00A3  E", "EGP", &kGerman, "5.00"},
        {"\u00A3 RUB 5.00", "GBP", &kEnglish, kRefused},             // a longer word is no form
    });
}

TEST(Prepare, LenientSignsAndParentheses)
{
    // One sign is allowed, written before, after or as a closed pair of parentheses. Two signs or
    // half a pair are refused rather than resolved. A dash means zero only beside a currency
    // symbol, and blanks alone count as no number, whereas a lone "$" is content that cannot be
    // read and is refused.
    check({
        {"(1.234,56 \u20AC)", "EUR", &kGerman, "-1234.56"},
        {"1.234,56- \u20AC", "EUR", &kGerman, "-1234.56"},
        {"- 5,00 \u20AC", "EUR", &kGerman, "-5.00"},
        {"+5,00", "EUR", &kGerman, "5.00"},
        {"--5,00", "EUR", &kGerman, kRefused},
        {"-(5,00)", "EUR", &kGerman, kRefused},
        {"(5,00", "EUR", &kGerman, kRefused},
        {"5,00)", "EUR", &kGerman, kRefused},
        {"$ -", "USD", &kEnglish, "0"},                              // accounting style zero
        {"-", "USD", &kEnglish, kRefused},                           // a dash alone says nothing
        {"   ", "USD", &kEnglish, kNoNumber},
        {"$", "USD", &kEnglish, kRefused},
    });
}

TEST(Prepare, TheGuardRefusesTheWrongLocalesAmounts)
{
    check({
        {"256.216,39 \u20AC", "EUR", &kEnglish, kRefused},           // not 256.21639
        {"1,5", "EUR", &kEnglish, kRefused},                         // not 15
        {"1.234,56", "EUR", &kEnglish, kRefused},
        {"$1,234.56", "USD", &kGerman, kRefused},
        {"$0.50", "USD", &kGerman, kRefused},
        {"\u00A51,235", "JPY", &kGerman, kRefused, 0},              // 1.235 yen is no amount
        {"12.345", "USD", &kEnglish, kRefused},                      // more decimals than the currency
        {"1.2.3", "USD", &kEnglish, kRefused},
        {"1,23,456.00", "USD", &kEnglish, kRefused},                 // not the locale's groups
        {",123", "USD", &kEnglish, kRefused},
        {"5.", "USD", &kEnglish, kRefused},
        {"1e-2", "USD", &kEnglish, kRefused},
        {"12 abc", "USD", &kEnglish, kRefused},
        {"1,234", "USD", &kNone, kRefused},                          // a locale without grouping
        {"1.50", "USD", &kNone, kRefused},                           // nor a decimal point
        {"150", "USD", &kNone, "150"},
    });
}

TEST(Prepare, AutomaticWorksTheConventionsOut)
{
    // When two kinds of mark occur, the last one is the decimal point: "1.234,56" gives 1234.56. A
    // single mark before one digit is a point, as in "1,5". Before three digits it could be
    // either, so "1,234" is refused for EUR, but read as 1234 for JPY, which has no decimals.
    check({
        {"1.234,56 \u20AC", "EUR", nullptr, "1234.56"},
        {"\u20AC1,234.56", "EUR", nullptr, "1234.56"},
        {"1 234 567,89", "EUR", nullptr, "1234567.89"},
        {"1'234.50", "CHF", nullptr, "1234.50"},
        {"1\u2019234.50", "CHF", nullptr, "1234.50"},
        {"1,5", "EUR", nullptr, "1.5"},
        {"1.5", "EUR", nullptr, "1.5"},
        {"1.234.567", "EUR", nullptr, "1234567"},                    // repeated: grouping
        {"1,234,567", "EUR", nullptr, "1234567"},
        {"1,234", "EUR", nullptr, kRefused},                         // a point or grouping?
        {"1.234", "EUR", nullptr, kRefused},
        {"1,234", "JPY", nullptr, "1234", 0},                        // no decimals: grouping
        {"1 234,500", "AED", nullptr, "1234.500", 3},                // grouped with blanks: a point
        {"12,34,567.00", "INR", nullptr, "1234567.00"},
        {"1.234.56", "EUR", nullptr, kRefused},
        {"1,234.567,00", "EUR", nullptr, kRefused},
        {"1.234,567", "EUR", nullptr, kRefused},                     // three decimals for EUR
        {"-1.234,56", "EUR", nullptr, "-1234.56"},
        {"(1,234.56)", "USD", nullptr, "-1234.56"},
        {"1.234,56-", "EUR", nullptr, "-1234.56"},
        {"\u0661\u066C\u0662\u0663\u0664\u066B\u0665", "AED", nullptr, "1234.5", 3},
        {"12 34", "EUR", nullptr, kRefused},
    });
}

TEST(Prepare, BankMarkersAreSignsOnlyWhenAskedFor)
{
    // DR and DB make the amount negative and CR leaves it positive, in either case of letters and
    // on either side of the number. A marker counts as a sign of its own, so "-5.00 DR" has two
    // and is refused. In "5.00 cr" the marker must win over the rand's own "R".
    check({
        {"1.234,56 DR", "EUR", &kGerman, "-1234.56", 2, true},
        {"1.234,56 DB", "EUR", &kGerman, "-1234.56", 2, true},
        {"5.00 CR", "USD", &kEnglish, "5.00", 2, true},
        {"5.00CR", "USD", &kEnglish, "5.00", 2, true},
        {"Dr 5.00", "USD", &kEnglish, "-5.00", 2, true},
        {"5.00 cr", "ZAR", nullptr, "5.00", 2, true},
        {"-5.00 DR", "USD", &kEnglish, kRefused, 2, true},             // two signs
        {"5.00 DR", "USD", &kEnglish, kRefused, 2, false},
        {"5.00 XDR", "USD", &kEnglish, kRefused, 2, true},             // part of a word
    });
}

TEST(Prepare, LongFieldsAreRefusedNotCut)
{
    std::string wide(200, '1');
    // The case keeps only the pointer from c_str(), so wide has to stay alive and unchanged until
    // check() returns.
    Case c{wide.c_str(), "USD", &kEnglish, kRefused};
    check({c});
    // There are 33 digits before the point and two after it. The whole field has to be refused,
    // since dropping digits to make it fit would give a different amount.
    check({{"123456789012345678901234567890123.45", "USD", nullptr, kRefused}});
}

TEST(CurrencyAliases, EveryCurrencyHasItsCodeAndFormsLongestFirst)
{
    // The list is included with CURRENCY defined to turn each entry into its code as a string
    // literal and a comma. A currency added to the list is therefore tested without a change here.
    const char *codes[] = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
    };
    for (const char *code : codes) {
        auto forms = monrd::detail::currency_aliases(code);
        ASSERT_FALSE(forms.empty()) << code;
        bool has_code = false;
        for (std::size_t i = 0; i < forms.size(); ++i) {
            has_code = has_code || forms[i] == code;
            if (i > 0) {
                // Longest first matters when one form contains another: with "$" tried before
                // "US$", the shorter form would match and leave "US" in the field. Forms of equal
                // length may come in any order.
                EXPECT_GE(forms[i - 1].size(), forms[i].size()) << code;
            }
            // A form holding a digit, sign or parenthesis could take part of the amount away with
            // it when it is removed.
            EXPECT_EQ(forms[i].find_first_of("0123456789+-()"), std::string_view::npos) << code;
        }
        EXPECT_TRUE(has_code) << code;
    }
    // A code outside the list gets an empty set of forms.
    EXPECT_TRUE(monrd::detail::currency_aliases("XXX").empty());
}

// Random texts from the characters that matter (digits of two scripts, every kind of separator,
// signs, symbols, markers, broken UTF-8): whatever comes in, an accepted amount is a plain
// "[-]digits[.digits]" within the limit, and nothing is read or written out of bounds.
TEST(Prepare, RandomTextsGiveAPlainAmountOrARefusal)
{
    // The single bytes \xE2, \x82 and \xFF give broken UTF-8 when they land alone, and the first
    // two together are a euro sign cut short. The NUL needs an explicit length, because a view
    // made from the bare literal would stop at it and be empty.
    const std::string_view pieces[] = {
        "0", "1", "5", "9", ".", ",", "'", " ", "-", "+", "(", ")", "\u00A0", "\u202F", "\u2019",
        "\u2212", "\u2013", "\u200F", "\u0663", "\u066B", "\u066C", "\u20AC", "EUR", "$", "US$",
        "CR", "DR", "e", "x", "\xE2", "\x82", "\xFF", std::string_view("\0", 1),
    };
    const Conventions *locales[] = {&kEnglish, &kGerman, &kFrench, &kSwiss, &kIndian, &kNone, nullptr};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string field;
        // Counts pieces, not bytes: from 0, which leaves the field empty, to 23.
        int count = static_cast<int>(random() % 24);
        for (int i = 0; i < count; ++i)
            field += pieces[random() % std::size(pieces)];
        PrepareRequest request;
        request.field = field;
        request.currency = round % 2 ? "EUR" : "USD";
        request.aliases = monrd::detail::currency_aliases(request.currency);
        // Currency, conventions and markers repeat every 2, 7 and 3 rounds. These have no common
        // factor, so 42 rounds in a row cover each combination once.
        request.conventions = locales[round % std::size(locales)];
        request.automatic = request.conventions == nullptr;
        request.decimals = static_cast<int>(random() % 4);
        // Between 1 and 32, so that many amounts meet a limit too small for them and the check on
        // the size below has something to catch.
        request.limit = 1 + random() % 32;
        request.bank_markers = round % 3 == 0;
        Prepared out;
        monrd::detail::prepare(request, out);
        // Refusals and empty readings are fine for random text. Such rounds still ran prepare(),
        // so a crash or an access caught by a sanitizer would show.
        if (out.verdict != Verdict::amount)
            continue;
        std::string_view plain = out.plain_text();
        ASSERT_LE(out.size, request.limit) << field;
        ASSERT_FALSE(plain.empty()) << field;
        // The comparison gives 1 for a leading minus and 0 otherwise, so the loop starts after the
        // sign. A minus anywhere later fails the check on each character.
        std::size_t i = plain[0] == '-';
        std::size_t points = 0, digits = 0;
        for (; i < plain.size(); ++i) {
            points += plain[i] == '.';
            digits += plain[i] >= '0' && plain[i] <= '9';
            ASSERT_TRUE(plain[i] == '.' || (plain[i] >= '0' && plain[i] <= '9')) << field << " gave " << plain;
        }
        ASSERT_LE(points, 1u) << field;
        // Rules out results such as "-" or "." that would pass the check on each character.
        ASSERT_GE(digits, 1u) << field;
        if (request.automatic) {
            // In automatic mode no locale's point has to be put back, so the prepared text is the
            // plain amount itself. A lenient read may differ here, with a decimal comma for
            // instance.
            ASSERT_EQ(out.prepared(), plain);
        }
    }
}

}  // namespace


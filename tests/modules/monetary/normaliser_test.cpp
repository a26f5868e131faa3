// The normaliser on its own, against the fake host (its services called by name) and a recording
// zifmcma reader in place of the module's own: for each field and locale, the exact text and
// decimals handed to zifmcma. Locale columns: decimal point, separator, negative sign,
// n_sign_posn, positive sign, p_sign_posn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "modules/comma_reader/read_comma_style.h"
#include "modules/monetary/normaliser.h"
#include "support/case_name.h"
#include "support/fake_host/fake_host.h"

namespace {

// The locale the fake host answers with; a null text makes that query fail.
struct FakeLocale {
    const char *decimal_point = ".";
    const char *thousands_sep = ",";
    const char *positive_sign = "";
    const char *negative_sign = "-";
    const char *p_sign_posn = "1";
    const char *n_sign_posn = "1";
};

struct HandOff {
    std::string text;  // what zifmcma's reader received: text and textlen
    int32_t d;
};

// What one read showed: the host's calls and zifmcma's reader's.
struct Seen {
    std::vector<int32_t> items_asked;
    std::vector<HandOff> handed;   // calls of zifmcma's reader
    std::vector<int32_t> missing;  // zfmmiss calls: d seen
} fake;

monrd::fake::FakeHost &host()
{
    static monrd::fake::FakeHost *the_host = new monrd::fake::FakeHost;
    return *the_host;
}

monrd::fake::Scenario scenario_of(const FakeLocale &locale)
{
    monrd::fake::Scenario s;
    const char *texts[6] = {locale.decimal_point, locale.thousands_sep, locale.positive_sign,
                            locale.negative_sign, locale.p_sign_posn,   locale.n_sign_posn};
    for (int k = 0; k < 6; k++)
        if (texts[k] != nullptr)
            s.items[k] = texts[k];
    return s;
}

// Runs the normaliser on call with the fake host serving locale, and keeps what it saw.
int32_t normalise(ifmcall &call, const FakeLocale &locale, monetary_symbol_step step);

const char *current_symbol = "US$";
int symbol_steps = 0;

monetary_symbol fixed_symbol(const lconv_row *, char *)
{
    symbol_steps++;
    return {current_symbol, static_cast<int32_t>(std::strlen(current_symbol))};
}

struct Read {
    int32_t status;
    ifmcall call;
};

// One read of field with the fake locale; d starts at 2.
Read read(const std::string &field, const FakeLocale &locale, const char *symbol = "US$", int32_t textlen = -1)
{
    current_symbol = symbol;
    symbol_steps = 0;
    ifmcall call = {};
    call.w = 32;
    call.d = 2;
    call.text = field.data();
    call.textlen = textlen >= 0 ? textlen : static_cast<int32_t>(field.size());
    call.locale = 77;
    int32_t status = normalise(call, locale, fixed_symbol);
    return {status, call};
}

int32_t normalise(ifmcall &call, const FakeLocale &locale, monetary_symbol_step step)
{
    fake = {};
    host().begin(scenario_of(locale), &call);
    int32_t status = monetary_normalise(&call, nullptr, step);
    monrd::fake::Observed seen = host().end();
    fake.items_asked = seen.items_asked;
    fake.missing = seen.zfmmiss_d;
    return status;
}

const FakeLocale comma_point{",", ".", "", "-", "1", "1"};     // de_DE-like
const FakeLocale paren_negative{".", ",", "", "-", "1", "0"};  // en_US-like with parentheses
const FakeLocale nbsp_sep{",", "\xC2\xA0", "", "-", "1", "1"};
const FakeLocale narrow_nbsp_sep{",", "\xE2\x80\xAF", "", "-", "1", "1"};  // fr_FR in UTF-8
const FakeLocale apostrophe_sep{".", "'", "", "-", "1", "1"};
const FakeLocale doubled_sep{",", "xx", "", "-", "1", "1"};                 // overlaps itself
const FakeLocale four_byte_sep{",", "\xC2\xA0\xC2\xA0", "", "-", "1", "1"};  // and overlaps itself
const FakeLocale comma_in_sep{",", "x,", "", "-", "1", "1"};
const FakeLocale longer_than_field_sep{",", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "", "-", "1", "1"};  // 33 bytes
const FakeLocale plus_positive{".", ",", "+", "-", "1", "1"};
const FakeLocale blank_sep{",", " ", "", "-", "1", "1"};
const FakeLocale comma_both{",", ",", "", "-", "1", "1"};
const FakeLocale point_both{".", ".", "", "-", "1", "1"};

const char kSymbolOf32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
static_assert(sizeof kSymbolOf32 - 1 == 32);

struct Case {
    const char *what;
    FakeLocale locale;
    std::string field;
    const char *symbol;
    std::string handed;
    bool d_cleared;
};

const Case kCases[] = {
    // Amounts in the common notations.
    {"grouped, decimal comma", comma_point, "1.234,50", "US$", "1,234.50", false},
    {"trailing minus", comma_point, "1.234,50-", "US$", "-1,234.50", false},
    {"no decimals clears d", comma_point, "-1.234", "US$", "-1,234", true},
    {"symbol then blank", comma_point, "US$ 1.234,50", "US$", " 1,234.50", false},
    {"two groups", comma_point, "1.234.567", "US$", "1,234,567", true},
    {"parentheses are the negative sign", paren_negative, "(US$1,234.56)", "US$", "-1,234.56", false},
    {"symbol only, whole amount", paren_negative, "US$12", "US$", "12", true},
    {"apostrophe separator", apostrophe_sep, "1'234.50", "US$", "1,234.50", false},
    {"positive sign dropped", plus_positive, "1,234.50+", "US$", "1,234.50", false},
    {"no-break space separator", nbsp_sep, "1\xC2\xA0" "234,50", "US$", "1,234.50", false},
    // Separators of several bytes are matched whole and become one ",".
    {"narrow no-break space", narrow_nbsp_sep, "1\xE2\x80\xAF" "234,50", "EUR", "1,234.50", false},
    {"narrow no-break space twice", narrow_nbsp_sep, "-1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,89", "EUR",
     "-1,234,567.89", false},
    {"separator cut at the field's end", narrow_nbsp_sep, "12\xE2\x80", "EUR", "12\xE2\x80", true},
    {"pair: separator last", nbsp_sep, "1\xC2\xA0", "US$", "1,", true},
    {"pair: comma becomes point", nbsp_sep, "12,5\xC2\xA0", "US$", "12.5,", false},
    {"pair: symbol after", nbsp_sep, "1\xC2\xA0" "000\xC2\xA0" "000 Ft", "Ft", "1,000,000 ", true},
    {"pair: symbol with a point", nbsp_sep, "1\xC2\xA0" "000kr.", "kr.", "1,000", true},
    {"pair: last lone comma stays", nbsp_sep, "12,", "US$", "12,", true},
    // Matched from the left, each match ending where the next may begin; a first byte with no
    // whole separator after it, or a "," inside the separator, stays as it is.
    {"overlapping separator from the left", doubled_sep, "1xxx234,5", "US$", "1,x234.5", false},
    {"four-byte separator", four_byte_sep, "1\xC2\xA0\xC2\xA0" "234,5", "US$", "1,234.5", false},
    {"four-byte separator overlapping", four_byte_sep, "1\xC2\xA0\xC2\xA0\xC2\xA0" "234,5", "US$",
     "1,\xC2\xA0" "234.5", false},
    {"first byte alone stays", narrow_nbsp_sep, "1\xE2" "234\xE2\x80\xAF" "567,5", "EUR",
     "1\xE2" "234,567.5", false},
    {"comma inside the separator goes with it", comma_in_sep, "1x,234,5", "US$", "1,234.5", false},
    {"separator longer than any field", longer_than_field_sep, "1x2,5", "US$", "1x2.5", false},
    // The symbol goes before the separators are rewritten.
    {"symbol holding the decimal point", comma_point, "SFr. 1.234,50", "SFr.", " 1,234.50", false},
    {"symbol of Arabic letters and points", comma_point, "\xD8\xAF.\xD8\xA5. 1.234,560",
     "\xD8\xAF.\xD8\xA5.", " 1,234.560", false},
    // Blank or comma separators stay for zifmcma; the decimal point still becomes ".".
    {"blank separator, comma point", blank_sep, "1 234,50", "US$", "1 234.50", false},
    {"comma separator and comma point", comma_both, "1,234,50", "US$", "1,234,50", true},
    // Single-byte rewrite: the separator wins over the decimal point.
    {"point as both", point_both, "1.234.5", "US$", "1,234,5", true},
    // Signs wherever they stand.
    {"minus inside", comma_point, "12-34", "US$", "-1234", true},
    {"empty parentheses", paren_negative, "()", "US$", "-", true},
    // Symbol removal starts again from the first byte, and is case-sensitive.
    {"symbol twice", comma_point, "US$US$5", "US$", "5", true},
    {"symbol brought together", comma_point, "UUS$S$5", "US$", "5", true},
    {"lower-case symbol stays", comma_point, "us$12", "US$", "us$12", true},
    {"symbol only", comma_point, "US$", "US$", "", true},
    // A symbol as long as the longest field: nothing is left after it.
    {"symbol of 32 bytes", comma_point, kSymbolOf32, kSymbolOf32, "", true},
    {"field of 32 bytes that is not the symbol", comma_point, "0123456789ABCDEFGHIJKLMNOPQRSTUV",
     kSymbolOf32, "0123456789ABCDEFGHIJKLMNOPQRSTUV", true},
    {"blanks only", comma_point, "   ", "US$", "   ", true},
};

class Normaliser : public testing::TestWithParam<Case> {};

TEST_P(Normaliser, HandsOnTheRewrittenText)
{
    const Case &c = GetParam();
    Read r = read(c.field, c.locale, c.symbol);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(fake.handed.size(), 1u);
    EXPECT_EQ(fake.handed[0].text, c.handed);
    EXPECT_EQ(fake.handed[0].d, c.d_cleared ? 0 : 2) << "d as zifmcma saw it";
    EXPECT_EQ(r.call.d, c.d_cleared ? 0 : 2) << "d stays as the decimals rule left it";
    EXPECT_EQ(r.call.text, c.field.data());
    EXPECT_EQ(r.call.textlen, static_cast<int32_t>(c.field.size()));
    EXPECT_EQ(symbol_steps, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Normaliser, testing::ValuesIn(kCases), monrd::test::NameByWhat());

TEST(NormaliserConventions, AsksSixItemsInOrderOnEveryRead)
{
    for (int i = 0; i < 2; i++) {
        read("12", comma_point);
        EXPECT_EQ(fake.items_asked, (std::vector<int32_t>{157, 158, 160, 161, 168, 169}));
    }
    read("", comma_point);
    EXPECT_EQ(fake.items_asked, (std::vector<int32_t>{157, 158, 160, 161, 168, 169}));
}

TEST(NormaliserConventions, FailedQueriesGiveEmptyTextsAndZero)
{
    FakeLocale none{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    // n_sign_posn 0: parentheses make the amount negative; no separator or point is known.
    read("(1,5)", none);
    ASSERT_EQ(fake.handed.size(), 1u);
    EXPECT_EQ(fake.handed[0].text, "-1,5");
    // A number item that is no number counts as 0 as well.
    FakeLocale bad_number = comma_point;
    bad_number.n_sign_posn = "x";
    read("(12)", bad_number);
    EXPECT_EQ(fake.handed[0].text, "-12");
}

TEST(NormaliserConventions, EmptyNegativeSignWithParenthesesPositive)
{
    FakeLocale l{".", ",", "", "", "0", "1"};
    read("(12)", l);
    EXPECT_EQ(fake.handed[0].text, "12") << "no negative test; the positive test drops the parentheses";
}

TEST(NormaliserEmptyField, GoesToTheHostsMissingValue)
{
    Read r = read("", comma_point);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(fake.missing, (std::vector<int32_t>{0})) << "zfmmiss sees d 0";
    EXPECT_EQ(r.call.d, 2) << "and d is put back";
    EXPECT_TRUE(fake.handed.empty());
    EXPECT_EQ(symbol_steps, 0);
}

TEST(NormaliserEmptyField, NegativeLengthReadsAsEmpty)
{
    std::string field = "12";
    Read r = read(field, comma_point, "US$", 0);
    EXPECT_EQ(r.status, 1);
    ifmcall call = {};
    call.d = 2;
    call.text = field.data();
    call.textlen = -5;
    EXPECT_EQ(normalise(call, comma_point, fixed_symbol), 1);
    EXPECT_EQ(call.textlen, -5);
    EXPECT_TRUE(fake.handed.empty());
}

TEST(NormaliserLongField, ReadsTheFirst32BytesOnly)
{
    std::string field = std::string(30, '1') + "2345678";  // 37 bytes
    Read r = read(field, paren_negative);
    ASSERT_EQ(fake.handed.size(), 1u);
    EXPECT_EQ(fake.handed[0].text, field.substr(0, 32));
    EXPECT_EQ(r.call.textlen, 37);
}

}  // namespace

// The normaliser hands its buffer to zifmcma's reader directly, before moving it: the text
// zifmcma reads is a "-" when minus is set, then the kept bytes in order, and the record's
// textlen is that text's length. The block handed on must be the buffer's bytes as they stand.
extern "C" int32_t read_comma_style_in_place(ifmcall *call, unsigned char *text, int32_t length, byte_block block,
                                             uint32_t keep, int32_t minus)
{
    unsigned char in_block[BYTE_BLOCK];
    store_block(in_block, block);
    EXPECT_EQ(std::memcmp(in_block, text, static_cast<size_t>(length)), 0) << "the block is the text's bytes";
    EXPECT_EQ(keep & ~first_bytes(length), 0u) << "only bytes of the text are kept";
    std::string handed = minus ? "-" : "";
    for (int32_t i = 0; i < length; i++)
        if (keep >> i & 1)
            handed += static_cast<char>(text[i]);
    EXPECT_EQ(call->textlen, static_cast<int32_t>(handed.size())) << "the record's textlen is the text's length";
    fake.handed.push_back({handed, call->d});
    return 0;
}

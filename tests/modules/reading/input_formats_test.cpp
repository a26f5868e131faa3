// Every one of the input formats, reached through its module's routine block, reads a field
// written with its own currency; and reads in real locales where the conventions differ from
// the table's: multi-byte separators, symbols holding the separator bytes, other encodings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modules/currency/lconv_monetary.h"
#include "modules/reading/module_reader.h"
#include "support/case_name.h"

namespace {

using monrd::test::ModuleReader;
using monrd::test::Reading;

// Feeds currency amounts to the modules' input formats through ModuleReader and checks the status
// and number that come back. The first test builds its fields from the currency table, with the
// symbols converted to UTF-8, and sends them to one reader per module in a single locale. The
// table-driven test takes module, locale and encoding from its row, so it makes a new reader for
// each. The last tests look at missing values, at what a call leaves in its record, and at text
// cut by the width.
struct Currency {
    const char *code;
    const lconv_row *row;
};

// The list is expanded with a CURRENCY macro defined just for this array: CODE becomes both the
// code string and the end of the row index, so a currency added to the list is tested without a
// change here.
const Currency kCurrencies[] = {
#define CURRENCY(CODE, code) {#CODE, &lconv_monetary[LCONV_ROW_##CODE]},
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

// The table's "<Uxxxx>" escapes written out in UTF-8, independently of the module's own code.
std::string utf8_symbol(const char *text)
{
    std::string out;
    for (const char *p = text; *p;) {
        // An escape is seven characters: "<U", four hex digits and ">". Exactly four digits are
        // read, so the code point is at most FFFF and three UTF-8 bytes are enough.
        if (p[0] == '<' && p[1] == 'U') {
            unsigned c = static_cast<unsigned>(std::stoul(std::string(p + 2, 4), nullptr, 16));
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                // Two bytes, for example <U00A3>: A3 >> 6 is 2, giving C2, and the low six bits 23
                // give A3.
                out += static_cast<char>(0xC0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                // Three bytes, for example <U20AC>: the top four bits 2 give E2, the middle six 02
                // give 82, and the low six 2C give AC.
                out += static_cast<char>(0xE0 | c >> 12);
                out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            p += 7;
        } else {
            out += *p++;
        }
    }
    return out;
}

TEST(EveryInputFormat, ReadsItsOwnCurrency)
{
    uint64_t en_us = monrd::open_locale("en_US.UTF-8");
    ModuleReader local("monrdloc");
    ModuleReader international("monrdint");
    for (const Currency &c : kCurrencies) {
        SCOPED_TRACE(c.code);
        std::string symbol = utf8_symbol(c.row->currency_symbol);
        // read() gets no width or decimals here, so it passes the field's length (at most 32) and
        // d = 2.
        Reading l = local.read(c.code, symbol + "1,234.56", en_us);
        EXPECT_EQ(l.status, 0);
        EXPECT_EQ(l.value, 1234.56) << "NLMNL" << c.code << " on «" << symbol << "1,234.56»";
        Reading n = local.read(c.code, "(" + symbol + "7.5)", en_us);
        EXPECT_EQ(n.value, -7.5);

        Reading i = international.read(c.code, std::string(c.code) + " 1,234.56-", en_us);
        EXPECT_EQ(i.status, 0);
        EXPECT_EQ(i.value, -1234.56) << "NLMNI" << c.code;
        // Another currency's code stays in the text, which then holds no number.
        Reading other = international.read(c.code, std::string(c.code[0] == 'U' ? "EUR" : "USD") + " 12", en_us);
        // USD is the foreign code, or EUR for codes that begin with U, so it is never the
        // currency's own.
        EXPECT_TRUE(other.modules_missing()) << other.value;
    }
}

struct LocaleRead {
    const char *what;
    const char *module;
    const char *locale;
    const char *encoding;
    const char *currency;
    std::string field;
    double value;  // NaN: the modules' missing value
};

const double kMissing = std::nan("");

// Some literals are split, as in "\xA3" "12.50", because a hex escape takes in each hex digit that
// follows it; unsplit, the 12 would become part of the escape.
const LocaleRead kReads[] = {
    {"narrow no-break space separator", "monrdloc", "fr_FR.UTF-8", "UTF-8", "EUR",
     "-1\xE2\x80\xAF" "234,50\xE2\x80\xAF\xE2\x82\xAC", -1234.5},
    {"right single quote separator", "monrdint", "de_CH.UTF-8", "UTF-8", "CHF", "CHF- 1\xE2\x80\x99" "234.50",
     -1234.5},
    {"de_CH's own symbol is not the table's", "monrdloc", "de_CH.UTF-8", "UTF-8", "CHF", "CHF 12.50", kMissing},
    {"table symbol in a comma-decimal locale", "monrdloc", "de_DE.UTF-8", "UTF-8", "CHF", "SFr. 1.234,50", 1234.5},
    {"Arabic symbol with points", "monrdloc", "de_DE.UTF-8", "UTF-8", "AED",
     "\xD8\xAF.\xD8\xA5. 1.234,560", 1234.56},
    {"Arabic symbol, trailing minus", "monrdloc", "ar_AE.UTF-8", "UTF-8", "AED",
     "\xD8\xAF.\xD8\xA5. 1,234.500-", -1234.5},
    {"plain blank where the locale separates with U+202F", "monrdint", "ru_RU.UTF-8", "UTF-8", "RUB", "1 234,50 RUB", 1234.5},
    {"Latin-9 euro sign", "monrdloc", "de_DE.ISO-8859-15", "ISO-8859-15", "EUR", "-1.234,50 \xA4", -1234.5},
    {"Latin-9 has no Arabic: the code stands in", "monrdloc", "de_DE.ISO-8859-15", "ISO-8859-15", "AED",
     "AED 1.234,500", 1234.5},
    {"UTF-8 euro sign is no symbol in Latin-9", "monrdloc", "de_DE.ISO-8859-15", "ISO-8859-15", "EUR",
     "1,50 \xE2\x82\xAC", kMissing},
    {"Latin-1 pound sign", "monrdloc", "en_US.ISO-8859-1", "ISO-8859-1", "GBP", "\xA3" "12.50", 12.5},
    {"Latin-1 has no euro sign", "monrdloc", "en_US.ISO-8859-1", "ISO-8859-1", "EUR", "EUR 3.25", 3.25},
    {"yen sign, minus after it", "monrdloc", "ja_JP.UTF-8", "UTF-8", "JPY", "\xEF\xBF\xA5-1,234", -1234},
};

class RealLocaleRead : public testing::TestWithParam<LocaleRead> {};

TEST_P(RealLocaleRead, ReadsAsTheLocaleWritesIt)
{
    const LocaleRead &c = GetParam();
    // The encoding belongs to the host that the reader builds, so rows with different encodings
    // cannot share a reader.
    ModuleReader reader(c.module, c.encoding);
    Reading r = reader.read(c.currency, c.field, monrd::open_locale(c.locale), 32, 2);
    EXPECT_EQ(r.status, 0);
    // NaN is unequal even to itself, so a missing value is checked by its bits. kMissing only
    // marks the row; its own bits are not what the module must return.
    if (std::isnan(c.value))
        EXPECT_TRUE(r.modules_missing()) << r.value;
    else
        EXPECT_EQ(r.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Reads, RealLocaleRead, testing::ValuesIn(kReads), monrd::test::NameByWhat());

TEST(ReadOutcome, EmptyFieldsMissingNumbersAndTheRecord)
{
    uint64_t de = monrd::open_locale("de_DE.UTF-8");
    ModuleReader reader("monrdloc");
    Reading empty = reader.read("EUR", "", de);
    // The two kinds of missing differ: an empty field gives status 1 and the host's missing bits,
    // while blanks or letters give status 0 and the modules' missing bits.
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.host_missing());
    Reading blanks = reader.read("EUR", "    ", de);
    EXPECT_EQ(blanks.status, 0);
    EXPECT_TRUE(blanks.modules_missing());
    Reading letters = reader.read("EUR", "zwölf", de);
    EXPECT_EQ(letters.status, 0);
    EXPECT_TRUE(letters.modules_missing());

    // w, text and textlen come back as the host set them; d goes to 0 without a decimal point.
    std::string field = "1.234 \xE2\x82\xAC";
    double result = 0;
    // The call record is filled by hand because read() returns only status and value, and this
    // part checks the record itself.
    ifmcall call = {};
    call.w = 12;
    call.d = 2;
    call.text = field.data();
    call.textlen = static_cast<int32_t>(field.size());
    call.result = &result;
    call.locale = de;
    EXPECT_EQ(reader.routine("EUR")(&call), 0);
    EXPECT_EQ(result, 1234);
    EXPECT_EQ(call.w, 12);
    // In de_DE the point in "1.234" separates thousands, so there is no decimal point. Had d
    // stayed at 2, the digits 1234 would be taken as 12.34.
    EXPECT_EQ(call.d, 0);
    EXPECT_EQ(call.text, field.data());
    EXPECT_EQ(call.textlen, static_cast<int32_t>(field.size()));
    EXPECT_EQ(call.resultlen, 8);
}

TEST(ReadOutcome, WidthCutsTheRewrittenText)
{
    uint64_t en = monrd::open_locale("en_US.UTF-8");
    ModuleReader reader("monrdint");
    // The field is 12 bytes long, so width 12 cuts nothing.
    EXPECT_EQ(reader.read("USD", "USD 1,234.56", en, 12).value, 1234.56);
    // « 1,234.56» cut to « 1,234»: the point is cut off after the decimals rule kept d at 2, so the
    // host's reader takes the digits as implied decimals.
    EXPECT_EQ(reader.read("USD", "USD 1,234.56", en, 6, 2).value, 12.34);
    // With d = 0 the same cut digits have no implied decimals and stay 1234.
    EXPECT_EQ(reader.read("USD", "USD 1,234.56", en, 6, 0).value, 1234);
}

}  // namespace

// The currency convention table checked against what is known of it apart from its rows: the
// count of each value of each member, the rules for codes and texts, the rows of the listed
// currencies, their fraction digits, and the contents singled out for them. The rows were
// transcribed from the table's documentation by a script, so these checks are written from its
// prose and counts, never from the rows; a slip in one member of one row breaks at least one.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modules/currency/lconv_monetary.h"

namespace {

using TextMember = const char *lconv_row::*;
using NumberMember = int8_t lconv_row::*;

struct NamedText {
    const char *name;
    TextMember member;
};

// Members 1-7, the texts.
constexpr NamedText text_members[] = {
    {"int_curr_symbol", &lconv_row::int_curr_symbol},
    {"currency_symbol", &lconv_row::currency_symbol},
    {"mon_decimal_point", &lconv_row::mon_decimal_point},
    {"mon_thousands_sep", &lconv_row::mon_thousands_sep},
    {"mon_grouping", &lconv_row::mon_grouping},
    {"positive_sign", &lconv_row::positive_sign},
    {"negative_sign", &lconv_row::negative_sign},
};

// The listed currencies, expanded from the one list.
struct Listed {
    const char *code;
    const char *lower;
    lconv_row_number row;
};

constexpr Listed listed[] = {
#define CURRENCY(CODE, code) {#CODE, #code, LCONV_ROW_##CODE},
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

// A text decoded: its characters (an escape counting as one) and, apart, the code points that
// were written as escapes. well_formed is false when a "<" does not begin "<U", four upper-case
// hexadecimal digits and ">".
struct Decoded {
    bool well_formed = true;
    std::u32string chars;
    std::u32string escapes;
};

int upper_hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Decoded decode(std::string_view text)
{
    Decoded out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            out.chars += static_cast<char32_t>(static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (text.size() - i < 7 || text[i + 1] != 'U' || text[i + 6] != '>') {
            out.well_formed = false;
            return out;
        }
        char32_t code_point = 0;
        for (size_t j = i + 2; j < i + 6; ++j) {
            int digit = upper_hex_digit(text[j]);
            if (digit < 0) {
                out.well_formed = false;
                return out;
            }
            code_point = code_point * 16 + static_cast<char32_t>(digit);
        }
        out.chars += code_point;
        out.escapes += code_point;
        i += 7;
    }
    return out;
}

bool has_escape(const char *text) { return std::strchr(text, '<') != nullptr; }

const lconv_row *find_row(std::string_view code)
{
    for (const lconv_row &row : lconv_monetary)
        if (code == row.int_curr_symbol)
            return &row;
    return nullptr;
}

bool is_listed(std::string_view code)
{
    for (const Listed &currency : listed)
        if (code == currency.code)
            return true;
    return false;
}

// The codes of the rows that satisfy pred, in table order.
template <class Pred>
std::vector<std::string> codes_where(Pred pred)
{
    std::vector<std::string> codes;
    for (const lconv_row &row : lconv_monetary)
        if (pred(row))
            codes.push_back(row.int_curr_symbol);
    return codes;
}

TEST(CurrencyTable, HasEightyTwoRowsInEnumOrder)
{
    EXPECT_EQ(LCONV_MONETARY_ROWS, 82);
    EXPECT_EQ(std::size(lconv_monetary), 82u);

    // The row-number enum and the table come from the same lines; each name must reach its row.
    struct Numbered {
        const char *code;
        int number;
    };
    constexpr Numbered numbered[] = {
#define LCONV_ROW(code, ...) {#code, LCONV_ROW_##code},
#include "modules/currency/lconv_monetary.def"
#undef LCONV_ROW
    };
    ASSERT_EQ(std::size(numbered), 82u);
    for (size_t i = 0; i < std::size(numbered); ++i) {
        EXPECT_EQ(numbered[i].number, static_cast<int>(i)) << numbered[i].code;
        EXPECT_STREQ(lconv_monetary[i].int_curr_symbol, numbered[i].code) << "row " << i;
    }
}

TEST(CurrencyTable, CodesAreSortedUniqueThreeUpperCaseLetters)
{
    const char *previous = nullptr;
    for (size_t i = 0; i < std::size(lconv_monetary); ++i) {
        const char *code = lconv_monetary[i].int_curr_symbol;
        SCOPED_TRACE(testing::Message() << "row " << i << " code \"" << code << "\"");
        // Exactly three letters: no fourth, separating character as some lconv sources carry.
        ASSERT_EQ(std::strlen(code), 3u);
        for (size_t j = 0; j < 3; ++j)
            EXPECT_TRUE(code[j] >= 'A' && code[j] <= 'Z') << "byte " << j;
        // Strictly ascending, so no code occurs twice.
        if (previous != nullptr) {
            EXPECT_LT(std::strcmp(previous, code), 0) << "after \"" << previous << "\"";
        }
        previous = code;
    }
}

TEST(CurrencyTable, TextsAreShortAsciiWithWellFormedEscapes)
{
    for (const lconv_row &row : lconv_monetary) {
        for (const NamedText &text : text_members) {
            const char *value = row.*text.member;
            SCOPED_TRACE(testing::Message() << row.int_curr_symbol << " " << text.name << " \""
                                            << value << "\"");
            ASSERT_NE(value, nullptr);
            std::string_view bytes(value);
            EXPECT_LE(bytes.size(), 23u);
            for (unsigned char byte : bytes)
                EXPECT_LT(byte, 0x80) << "byte outside 7-bit ASCII";
            EXPECT_TRUE(decode(bytes).well_formed) << "a \"<\" that begins no escape";
        }
    }
}

TEST(CurrencyTable, SymbolLengthsInCharacters)
{
    // 1 to 5 characters, an escape counting as one; at most 4 in the rows input formats use.
    for (const lconv_row &row : lconv_monetary) {
        size_t length = decode(row.currency_symbol).chars.size();
        size_t most = is_listed(row.int_curr_symbol) ? 4 : 5;
        EXPECT_GE(length, 1u) << row.int_curr_symbol;
        EXPECT_LE(length, most) << row.int_curr_symbol << " \"" << row.currency_symbol << "\"";
    }
}

TEST(CurrencyTable, EscapesOccurWhereThePartSays)
{
    std::vector<std::string> with_escape = codes_where(
        [](const lconv_row &row) { return has_escape(row.currency_symbol); });
    EXPECT_EQ(with_escape.size(), 33u);
    size_t listed_with_escape = 0;
    for (const std::string &code : with_escape)
        listed_with_escape += is_listed(code);
    EXPECT_EQ(listed_with_escape, 14u);

    // Apart from currency_symbol, only IRR's separators hold escapes.
    for (const NamedText &text : text_members) {
        if (text.member == &lconv_row::currency_symbol)
            continue;
        std::vector<std::string> expected;
        if (text.member == &lconv_row::mon_decimal_point ||
            text.member == &lconv_row::mon_thousands_sep)
            expected = {"IRR"};
        EXPECT_EQ(codes_where([&](const lconv_row &row) { return has_escape(row.*text.member); }),
                  expected)
            << text.name;
    }
}

TEST(CurrencyTable, TextMemberCounts)
{
    struct Case {
        const char *name;
        TextMember member;
        std::map<std::string, int> counts;
    };
    const Case cases[] = {
        {"mon_decimal_point",
         &lconv_row::mon_decimal_point,
         {{".", 47}, {",", 34}, {"<U066B>", 1}}},
        {"mon_thousands_sep",
         &lconv_row::mon_thousands_sep,
         {{",", 45}, {".", 23}, {" ", 12}, {"'", 1}, {"<U066C>", 1}}},
        {"mon_grouping", &lconv_row::mon_grouping, {{"3", 81}, {"3;2", 1}}},
        {"positive_sign", &lconv_row::positive_sign, {{" ", 82}}},
        {"negative_sign", &lconv_row::negative_sign, {{"-", 82}}},
    };
    for (const Case &c : cases) {
        std::map<std::string, int> seen;
        for (const lconv_row &row : lconv_monetary)
            ++seen[row.*c.member];
        EXPECT_EQ(seen, c.counts) << c.name;
    }
}

TEST(CurrencyTable, NumberMemberCounts)
{
    struct Case {
        const char *name;
        NumberMember member;
        std::map<int, int> counts;
    };
    const Case cases[] = {
        {"int_frac_digits", &lconv_row::int_frac_digits, {{0, 2}, {2, 51}, {3, 18}, {4, 11}}},
        {"frac_digits", &lconv_row::frac_digits, {{0, 2}, {2, 51}, {3, 18}, {4, 11}}},
        {"p_cs_precedes", &lconv_row::p_cs_precedes, {{1, 66}, {0, 16}}},
        {"p_sep_by_space", &lconv_row::p_sep_by_space, {{1, 34}, {0, 48}}},
        {"n_cs_precedes", &lconv_row::n_cs_precedes, {{1, 81}, {0, 1}}},
        {"n_sep_by_space", &lconv_row::n_sep_by_space, {{1, 34}, {0, 48}}},
        {"p_sign_posn", &lconv_row::p_sign_posn, {{1, 82}}},
        {"n_sign_posn", &lconv_row::n_sign_posn, {{0, 20}, {1, 37}, {2, 17}, {3, 8}}},
    };
    for (const Case &c : cases) {
        std::map<int, int> seen;
        for (const lconv_row &row : lconv_monetary)
            ++seen[row.*c.member];
        EXPECT_EQ(seen, c.counts) << c.name;
    }

    // The two fraction-digit members agree row by row, not only in their counts.
    for (const lconv_row &row : lconv_monetary)
        EXPECT_EQ(row.int_frac_digits, row.frac_digits) << row.int_curr_symbol;
}

TEST(CurrencyTable, SingularContentsBelongToTheirRows)
{
    struct Case {
        const char *what;
        std::vector<std::string> actual;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"mon_thousands_sep \"'\"",
         codes_where(
             [](const lconv_row &r) { return std::string_view(r.mon_thousands_sep) == "'"; }),
         {"CHF"}},
        {"mon_grouping \"3;2\"",
         codes_where([](const lconv_row &r) { return std::string_view(r.mon_grouping) == "3;2"; }),
         {"INR"}},
        {"n_cs_precedes 0", codes_where([](const lconv_row &r) { return r.n_cs_precedes == 0; }),
         {"SEK"}},
        {"separators that are not one ASCII byte",
         codes_where([](const lconv_row &r) {
             return std::strlen(r.mon_decimal_point) != 1 || std::strlen(r.mon_thousands_sep) != 1;
         }),
         {"IRR"}},
        {"the same text as decimal point and separator",
         codes_where([](const lconv_row &r) {
             return std::string_view(r.mon_decimal_point) == r.mon_thousands_sep;
         }),
         {"UAH"}},
        {"a full stop written as an escape",
         codes_where([](const lconv_row &r) {
             return decode(r.currency_symbol).escapes.find(U'.') != std::u32string::npos;
         }),
         {"RUR"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(CurrencyTable, ParticularContents)
{
    struct Case {
        const char *code;
        const char *name;
        TextMember member;
        std::string_view expected;
    };
    const Case cases[] = {
        {"UAH", "mon_decimal_point", &lconv_row::mon_decimal_point, "."},
        {"UAH", "mon_thousands_sep", &lconv_row::mon_thousands_sep, "."},
        {"IRR", "mon_decimal_point", &lconv_row::mon_decimal_point, "<U066B>"},
        {"IRR", "mon_thousands_sep", &lconv_row::mon_thousands_sep, "<U066C>"},
        {"INR", "mon_grouping", &lconv_row::mon_grouping, "3;2"},
        {"RUR", "currency_symbol", &lconv_row::currency_symbol, "<U0440><U002E>"},
        // The double quote is part of the symbol, between the two Hebrew letters.
        {"ILS", "currency_symbol", &lconv_row::currency_symbol, "<U05E9>\"<U05D7>"},
        // Symbols used byte for byte.
        {"USD", "currency_symbol", &lconv_row::currency_symbol, "US$"},
        {"CHF", "currency_symbol", &lconv_row::currency_symbol, "SFr."},
    };
    for (const Case &c : cases) {
        const lconv_row *row = find_row(c.code);
        ASSERT_NE(row, nullptr) << c.code;
        EXPECT_EQ(std::string_view(row->*c.member), c.expected) << c.code << " " << c.name;
    }

    const lconv_row *tnd = find_row("TND");
    ASSERT_NE(tnd, nullptr);
    EXPECT_TRUE(std::string_view(tnd->currency_symbol).ends_with("<U200F>"))
        << "TND symbol \"" << tnd->currency_symbol << "\" does not end in a right-to-left mark";
}

TEST(CurrencyTable, SharedSymbolsAreExactlyThePartsThree)
{
    std::map<std::string, std::vector<std::string>> rows_by_symbol;
    for (const lconv_row &row : lconv_monetary)
        rows_by_symbol[row.currency_symbol].push_back(row.int_curr_symbol);
    std::erase_if(rows_by_symbol, [](const auto &entry) { return entry.second.size() < 2; });

    const std::map<std::string, std::vector<std::string>> expected = {
        {"kr", {"DKK", "EEK", "NOK", "SEK"}},
        {"C", {"CRC", "SVC"}},
        {"R", {"MYR", "ZAR"}},
    };
    EXPECT_EQ(rows_by_symbol, expected);
}

TEST(CurrencyList, PositionsReachTheirRows)
{
    // Each listed code's row, as the input formats name it, is the one row of the table that
    // holds the code, found here by searching the table, not through the row names.
    for (size_t k = 0; k < std::size(listed); ++k) {
        const Listed &currency = listed[k];
        SCOPED_TRACE(testing::Message() << "position " << k << " " << currency.code);
        int found = -1;
        for (size_t r = 0; r < std::size(lconv_monetary); ++r)
            if (std::string_view(lconv_monetary[r].int_curr_symbol) == currency.code) {
                EXPECT_EQ(found, -1) << "the code is in two rows";
                found = static_cast<int>(r);
            }
        EXPECT_EQ(static_cast<int>(currency.row), found);
        std::string lower(currency.code);
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower, currency.lower) << "routine-name spelling";
        if (k > 0) {
            EXPECT_GT(currency.row, listed[k - 1].row) << "rows must grow with the position";
            EXPECT_LT(std::string_view(listed[k - 1].code), std::string_view(currency.code)) << "ascending codes";
        }
    }
}

TEST(CurrencyList, FractionDigitsPerPosition)
{
    // The edge cases: JPY, KRW 0; AED, EGP 3; eight currencies 4; every other one 2.
    const std::map<std::string, int> not_two = {
        {"JPY", 0}, {"KRW", 0}, {"AED", 3}, {"EGP", 3}, {"CZK", 4}, {"EEK", 4},
        {"ILS", 4}, {"LTL", 4}, {"LVL", 4}, {"ROL", 4}, {"SKK", 4}, {"TRY", 4},
    };
    size_t twos = 0;
    size_t others = 0;
    for (const Listed &currency : listed) {
        auto found = not_two.find(currency.code);
        int expected = found == not_two.end() ? 2 : found->second;
        (found == not_two.end() ? twos : others) += 1;
        const lconv_row &row = lconv_monetary[currency.row];
        EXPECT_EQ(row.frac_digits, expected) << currency.code;
        EXPECT_EQ(row.int_frac_digits, expected) << currency.code;
        EXPECT_EQ(lconv_frac_digits(currency.row), expected) << currency.code;
    }
    EXPECT_EQ(twos + others, std::size(listed));
    EXPECT_EQ(others, not_two.size()) << "an expectation names a currency that is not listed";

    // The item table needs the digits as constants; the accessor must serve a constant expression.
    constexpr int8_t jpy = lconv_frac_digits(LCONV_ROW_JPY);
    constexpr int8_t ils = lconv_frac_digits(LCONV_ROW_ILS);
    EXPECT_EQ(jpy, 0);
    EXPECT_EQ(ils, 4);
}

TEST(CurrencyList, EscapesNameTheDocumentedCharacters)
{
    // The characters documented for the escapes of the listed rows, as code points.
    const std::map<std::string, std::u32string> named = {
        {"AED", U"\u062F\u0625"},        // dal, alef with hamza below
        {"BGN", U"\u043B\u0432"},        // Cyrillic el, ve
        {"CZK", U"\u010D"},              // c with caron
        {"EGP", U"\u062C\u0645"},        // jeem, meem
        {"EUR", U"\u20AC"},              // euro sign
        {"GBP", U"\u00A3"},              // pound sign
        {"ILS", U"\u05E9\u05D7"},        // shin, het
        {"INR", U"\u20A8"},              // rupee sign
        {"JPY", U"\uFFE5"},              // fullwidth yen sign
        {"KRW", U"\u20A9"},              // won sign
        {"PLN", U"\u0142"},              // l with stroke
        {"RUB", U"\u0440\u0443\u0431"},  // Cyrillic er, u, be
        {"RUR", U"\u0440."},             // Cyrillic er and a full stop
        {"THB", U"\u0E3F"},              // baht
    };
    std::map<std::string, std::u32string> seen;
    for (const Listed &currency : listed) {
        std::u32string escapes = decode(lconv_monetary[currency.row].currency_symbol).escapes;
        if (!escapes.empty())
            seen[currency.code] = escapes;
    }
    EXPECT_EQ(seen, named);
}

}  // namespace

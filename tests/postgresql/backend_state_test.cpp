// What a server process keeps for the SQL functions, without a server: the runtime made once
// (and tried again after a failure), the caches, the failures every bad argument gives instead
// of an exception, the read settings, the encoding names, and the explanation rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/currencies.h"
#include "backend_state.h"
#include "encoding_name.h"

namespace {

using monrd_pg::Fault;
using monrd_pg::Failure;

// Passes the settings under which a runtime can be made; once the process has one, the same object
// comes back and the settings no longer count, so a test may call this at any point. The check is
// an EXPECT because ASSERT macros return without a value and so cannot stand in a function that
// returns a reference.
const monrd::Runtime &the_runtime()
{
    Failure failure;
    const monrd::Runtime *runtime = monrd_pg::runtime({"", "", "UTF-8"}, failure);
    EXPECT_NE(runtime, nullptr) << failure.message;
    return *runtime;
}

// ctest runs every test in a process of its own; run by hand, this must come first, before the
// process has its runtime.
TEST(BackendRuntime, AFailedSetUpIsReportedAndTriedAgain)
{
    // Both failing calls have to run before the first success: with a runtime already made, the
    // bad directory and the bad encoding would be ignored and a valid pointer returned.
    Failure failure;
    EXPECT_EQ(monrd_pg::runtime({"/nonexistent/monrd-modules", "", "UTF-8"}, failure), nullptr);
    EXPECT_EQ(failure.fault, Fault::setup);
    EXPECT_NE(std::strstr(failure.message, "/nonexistent/monrd-modules"), nullptr) << failure.message;

    // A second record, so that the fault checked below cannot be one left by the call before.
    Failure bad_encoding;
    EXPECT_EQ(monrd_pg::runtime({"", "", "NO-SUCH-ENCODING"}, bad_encoding), nullptr);
    EXPECT_EQ(bad_encoding.fault, Fault::setup);

    // Succeeds in the same process after two failures, which shows that a failed attempt is not
    // kept as the answer.
    const monrd::Runtime &runtime = the_runtime();
    EXPECT_EQ(runtime.formats().size(), static_cast<size_t>(monrd::test::kInputFormats));
    // Made once: later settings do not make another.
    Failure again;
    // Compares addresses: the same object must come back although both the directory and the
    // encoding differ from those it was made with.
    EXPECT_EQ(monrd_pg::runtime({"/elsewhere", "", "LATIN9"}, again), &runtime);
}

TEST(BackendCaches, FormatsAndLocalesAreOpenedOnce)
{
    // The lookups below take no runtime argument, so the process is given its runtime first.
    const monrd::Runtime &runtime = the_runtime();
    Failure failure;
    const monrd::InputFormat *eur = monrd_pg::input_format("NLMNLEUR12.2", failure);
    ASSERT_NE(eur, nullptr) << failure.message;
    EXPECT_EQ(monrd_pg::input_format("NLMNLEUR12.2", failure), eur);
    // The width and decimals are part of what is looked up: "NLMNLEUR" and "NLMNLEUR12.2" are two
    // entries, though they differ only in that suffix.
    EXPECT_NE(monrd_pg::input_format("NLMNLEUR", failure), eur);

    const monrd::Locale *de = monrd_pg::locale("de_DE.UTF-8", failure);
    ASSERT_NE(de, nullptr) << failure.message;
    EXPECT_EQ(monrd_pg::locale("de_DE.UTF-8", failure), de);

    // The kept entries are used together with the runtime: in de_DE the point groups and the comma
    // is the decimal mark, so "1.234,56 €" gives 1234.56.
    monrd::Reading r = runtime.read(*eur, "1.234,56 €", *de);
    EXPECT_EQ(r.value, 1234.56);
}

TEST(BackendCaches, BadArgumentsAreFailuresOfTheirKind)
{
    the_runtime();
    struct Case {
        const char *format;
        const char *locale;
        Fault fault;
        const char *message_part;
    } cases[] = {
        {"NLMNLEUX", "de_DE.UTF-8", Fault::unknown_format, "(closest: NLMNLEUR)"},
        {"NLMNLEUR99.", "de_DE.UTF-8", Fault::invalid_parameter, "width 99 is out of range"},
        {"NLMNLEUR12.40", "de_DE.UTF-8", Fault::invalid_parameter, "decimals are out of range"},
        {"NLMNLEUR", "xx_XX.UTF-8", Fault::invalid_parameter, "\"xx_XX.UTF-8\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.locale);
        Failure failure;
        const monrd::InputFormat *format = monrd_pg::input_format(c.format, failure);
        // A refused format skips the locale lookup, so in the first three cases the failure
        // checked is the one the format lookup wrote. Only the last case has a good format, and
        // its failure comes from the locale.
        const monrd::Locale *locale = format != nullptr ? monrd_pg::locale(c.locale, failure)
                                                        : nullptr;
        EXPECT_EQ(locale, nullptr);
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_NE(std::strstr(failure.message, c.message_part), nullptr) << failure.message;
    }

    // A name longer than the message room: the message shows it shortened, and ends within it.
    Failure failure;
    // 8 + 2000 = 2008 characters, all of them part of one unknown name.
    std::string long_name = "NLMNLEUX" + std::string(2000, 'X');
    EXPECT_EQ(monrd_pg::input_format(long_name, failure), nullptr);
    EXPECT_EQ(failure.fault, Fault::unknown_format);
    // A message simply chopped at the end of its array would have a length of exactly sizeof - 1.
    // Being strictly shorter shows that the name was shortened and the message not just cut off
    // where the room ended.
    EXPECT_LT(std::strlen(failure.message), sizeof failure.message - 1);
    EXPECT_NE(std::strstr(failure.message, "NLMNLEUX"), nullptr) << failure.message;
}

TEST(BackendReadSettings, WordsInAnyCaseAndBadOnesAsFailures)
{
    // The mode and bank_markers columns count only where known is true; the refused rows fill them
    // with placeholders. No words at all means lenient, "auto" and "automatic" are the same mode,
    // another shortening such as "autom" is refused, and so are two modes in one text.
    struct Case {
        const char *text;
        bool known;
        monrd::Mode mode;
        bool bank_markers;
    } cases[] = {
        {"strict", true, monrd::Mode::strict, false},
        {"LENIENT", true, monrd::Mode::lenient, false},
        {"auto", true, monrd::Mode::automatic, false},
        {"Automatic", true, monrd::Mode::automatic, false},
        {"lenient, bank_markers", true, monrd::Mode::lenient, true},
        {"", true, monrd::Mode::lenient, false},
        {"autom", false, {}, false},
        {"fuzzy", false, {}, false},
        {"strict, lenient", false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, so that a mode or flag set by one row cannot make the next one
        // pass.
        monrd::ReadOptions options;
        Failure failure;
        EXPECT_EQ(monrd_pg::parse_read_settings(c.text, options, failure), c.known);
        if (c.known) {
            EXPECT_EQ(options.mode, c.mode);
            EXPECT_EQ(options.bank_markers, c.bank_markers);
        } else {
            EXPECT_EQ(failure.fault, Fault::invalid_parameter);
        }
    }
    // Bytes that are no text are not echoed into the message.
    Failure failure;
    monrd::ReadOptions options;
    EXPECT_FALSE(monrd_pg::parse_read_settings(std::string_view("a\0\xff", 3), options, failure));
    EXPECT_NE(std::strstr(failure.message, "\"a??\""), nullptr) << failure.message;
}

TEST(EncodingNames, DatabaseEncodingsAsTheRuntimeNamesThem)
{
    // Some names pass unchanged (LATIN9, KOI8R), some change their punctuation (EUC_JP to EUC-JP),
    // and others are replaced: WIN1252 becomes CP1252, and SQL_ASCII is treated as UTF-8.
    struct Case {
        const char *database;
        const char *runtime;
    } cases[] = {
        {"UTF8", "UTF-8"},           {"SQL_ASCII", "UTF-8"},     {"LATIN9", "LATIN9"},
        {"LATIN1", "LATIN1"},        {"WIN1252", "CP1252"},      {"ISO_8859_5", "ISO-8859-5"},
        {"EUC_JP", "EUC-JP"},        {"KOI8R", "KOI8R"},
    };
    for (const Case &c : cases) {
        char out[32];
        monrd_pg::runtime_encoding_name(c.database, out, sizeof out);
        EXPECT_STREQ(out, c.runtime) << c.database;
    }
    // Four bytes hold three characters and the terminating zero, so "CP1252" is cut to "CP1" and
    // still ends properly.
    char small[4];
    monrd_pg::runtime_encoding_name("WIN1252", small, sizeof small);
    EXPECT_STREQ(small, "CP1");
}

TEST(BackendExplain, RowsInOrderWithTheirBytes)
{
    const monrd::Runtime &runtime = the_runtime();
    Failure failure;
    const monrd::InputFormat *format = monrd_pg::input_format("NLMNIEUR", failure);
    const monrd::Locale *de = monrd_pg::locale("de_DE.UTF-8", failure);
    ASSERT_TRUE(format != nullptr && de != nullptr) << failure.message;

    // Set by explain to point at rows kept on the other side; the test neither owns nor frees
    // them.
    const std::vector<monrd_pg::ExplainRow> *rows = nullptr;
    ASSERT_TRUE(monrd_pg::explain(runtime, *format, "12 EUR", *de, monrd::ReadOptions{monrd::Mode::strict}, rows, failure))
        << failure.message;
    // Stops the test here if there are too few rows, since front() and back() on an empty vector
    // are undefined.
    ASSERT_GE(rows->size(), 5u);
    // Steps are numbered from 1 without gaps: the row at index 0 is step 1.
    for (std::size_t i = 0; i < rows->size(); ++i)
        EXPECT_EQ((*rows)[i].step, static_cast<int>(i) + 1);

    const monrd_pg::ExplainRow &field = rows->front();
    EXPECT_EQ(field.stage, "field");
    EXPECT_EQ(field.content, "12 EUR");
    // One pair of hex digits for each of the six bytes: "1" is 31, the space 20, "E" 45.
    EXPECT_EQ(field.hex, "31 32 20 45 55 52");
    EXPECT_TRUE(field.has_hex);

    const monrd_pg::ExplainRow &result = rows->back();
    EXPECT_EQ(result.stage, "result");
    EXPECT_EQ(result.content, "12");
    // The result's content is a number written out, not bytes of the field, so it has no hex; it
    // carries a status instead.
    EXPECT_FALSE(result.has_hex);
    EXPECT_TRUE(result.has_status);

    // Counts the symbol rows wherever they stand, so the test does not depend on how many rows
    // come before them.
    int symbols = 0;
    for (const auto &row : *rows)
        if (row.stage == "symbol") {
            ++symbols;
            EXPECT_EQ(row.content, "EUR");
            EXPECT_EQ(row.item, "stripped");
        }
    EXPECT_EQ(symbols, 1);

    // The next explanation replaces the rows; its texts are all its own.
    std::string cut = std::string(30, '9') + " €";
    // From this call on, the references field and result above point into rows that have been
    // replaced and must not be used again.
    ASSERT_TRUE(monrd_pg::explain(runtime, *format, cut, *de, monrd::ReadOptions{monrd::Mode::strict}, rows, failure));
    // Thirty nines, a space and the three bytes of the euro sign make 34. Keeping 32 cuts inside
    // the euro sign, after its first byte, and the content must still hold exactly those bytes.
    EXPECT_EQ(rows->front().item, "the first 32 of 34 bytes (the field is cut)");
    EXPECT_EQ(rows->front().content, cut.substr(0, 32));
    std::size_t bytes = 0;
    for (const auto &row : *rows)
        bytes += row.item.size() + row.content.size() + row.hex.size();
    EXPECT_GT(bytes, 0u);
}

}  // namespace

// any_read turns a locale, settings and a default currency into an entry to read with, and
// read_any applies that entry to a field. Bad arguments are refused by the first, before there is
// any field.
TEST(BackendAny, ReadingsAsPlainDataAndBadArgumentsAsFailures)
{
    the_runtime();
    Failure failure;
    const monrd::service::AnyRead *au = monrd_pg::any_read("en_AU.UTF-8", "", "", failure);
    ASSERT_NE(au, nullptr) << failure.message;
    monrd_pg::AnyResult result{};
    ASSERT_TRUE(monrd_pg::read_any(*au, "$12.50", result, failure)) << failure.message;
    EXPECT_EQ(result.reading.value, 12.5);
    EXPECT_STREQ(result.currency, "AUD");
    EXPECT_EQ(result.minor_unit_digits, 2);
    // No value, no currency: a shared form no locale decides.
    const monrd::service::AnyRead *none = monrd_pg::any_read("", "", "", failure);
    ASSERT_NE(none, nullptr);
    // An undecided currency is not a failure: the call returns true and the reading has no value.
    // The result is the one used for the AUD read, so the empty currency below also shows that the
    // old one was cleared.
    ASSERT_TRUE(monrd_pg::read_any(*none, "$12.50", result, failure));
    EXPECT_FALSE(result.reading.has_value());
    EXPECT_STREQ(result.currency, "");
    // The code names the currency by itself, so the entry without a locale is enough; the yen has
    // no minor unit, hence 0 digits.
    ASSERT_TRUE(monrd_pg::read_any(*none, "JPY 1,235", result, failure));
    EXPECT_STREQ(result.currency, "JPY");
    EXPECT_EQ(result.minor_unit_digits, 0);

    const std::vector<monrd_pg::ExplainRow> *rows = nullptr;
    ASSERT_TRUE(monrd_pg::explain_any(*au, "$12.50", rows, failure));
    EXPECT_EQ(rows->front().stage, "field");
    EXPECT_EQ(rows->back().stage, "result");

    // One bad argument each: a mode that does not go with reading any currency, an unknown
    // currency, and an unknown settings word.
    for (auto [settings, currency] : {std::pair{"strict", ""}, {"lenient", "XYZ"}, {"fuzzy", ""}}) {
        Failure bad;
        EXPECT_EQ(monrd_pg::any_read("", settings, currency, bad), nullptr) << settings;
        EXPECT_EQ(bad.fault, monrd_pg::Fault::invalid_parameter) << settings;
    }
}

// The API over the real modules: the catalogue their item records make, input format names as
// users write them, reads and the two kinds of missing value, batches, threads, explanations.
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "contract/ifmcall.h"
#include "monrd/monrd.h"
#include "host/host_block.h"

namespace {

using monrd::Missing;

const std::vector<std::string> kCodes = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The host's own read of the text as it stands: what the modules themselves do.
const monrd::ReadOptions kStrict{monrd::Mode::strict, false};

class Api : public testing::Test {
protected:
    monrd::Runtime runtime;
    monrd::Locale de = runtime.locale("de_DE.UTF-8");
    monrd::Locale us = runtime.locale("en_US.UTF-8");
};

// ---------------------------------------------------------------------------------------------
// The catalogue

TEST_F(Api, CatalogueHoldsBothFamiliesInItemOrder)
{
    const auto &formats = runtime.formats();
    ASSERT_EQ(formats.size(), 2 * kCodes.size());
    for (std::size_t k = 0; k < kCodes.size(); ++k) {
        const monrd::FormatInfo &local = formats[k];
        const monrd::FormatInfo &code = formats[kCodes.size() + k];
        EXPECT_EQ(local.name, "NLMNL" + kCodes[k]);
        EXPECT_EQ(local.module, "monrdloc");
        EXPECT_EQ(code.name, "NLMNI" + kCodes[k]);
        EXPECT_EQ(code.module, "monrdint");
        for (const auto *f : {&local, &code}) {
            EXPECT_EQ(f->currency, kCodes[k]);
            EXPECT_EQ(f->min_width, 1) << f->name;
            EXPECT_EQ(f->default_width, 12) << f->name;
            EXPECT_EQ(f->max_width, 32) << f->name;
        }
    }
    EXPECT_EQ(runtime.module_files(),
              (std::vector<std::string>{std::string(MONRD_TEST_MODULE_DIR) + "/monrdloc.so",
                                        std::string(MONRD_TEST_MODULE_DIR) + "/monrdint.so"}));
}

TEST_F(Api, DefaultDecimalsAreTheItemRecordsFractionDigits)
{
    struct Case {
        const char *name;
        int decimals;
    };
    for (Case c : {Case{"NLMNLJPY", 0}, Case{"NLMNIKRW", 0}, Case{"NLMNLAED", 3}, Case{"NLMNIEGP", 3},
                   Case{"NLMNLCZK", 4}, Case{"NLMNITRY", 4}, Case{"NLMNLEUR", 2}, Case{"NLMNIUSD", 2}}) {
        EXPECT_EQ(runtime.input_format(c.name).info().default_decimals, c.decimals) << c.name;
        EXPECT_EQ(runtime.input_format(c.name).decimals(), c.decimals) << c.name;
    }
}

// ---------------------------------------------------------------------------------------------
// Input format names

TEST_F(Api, InputFormatNamesAsUsersWriteThem)
{
    struct Case {
        const char *text;
        const char *name;  // written out in full
        int width;
        int decimals;
        bool decimals_given;
    };
    const Case cases[] = {
        {"NLMNLEUR", "NLMNLEUR", 0, 2, false},
        {"nlmnleur", "NLMNLEUR", 0, 2, false},
        {"NlMnIeUr12.", "NLMNIEUR12.", 12, 2, false},
        {"NLMNLEUR12.2", "NLMNLEUR12.2", 12, 2, true},
        {"NLMNLEUR12.0", "NLMNLEUR12.0", 12, 0, true},
        {"NLMNLJPY1.31", "NLMNLJPY1.31", 1, 31, true},
        {"NLMNLEUR32.", "NLMNLEUR32.", 32, 2, false},
        {"NLMNLEUR012.", "NLMNLEUR12.", 12, 2, false},
        {"NLMNLUSD0000012.", "NLMNLUSD12.", 12, 2, false},  // more zeros than a width has digits
        {"NLMNLEUR12.0000003", "NLMNLEUR12.3", 12, 3, true},
        {"NLMNLEUR.", "NLMNLEUR", 0, 2, false},
        {"NLMNLEUR.3", "NLMNLEUR.3", 0, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        monrd::InputFormat f = runtime.input_format(c.text);
        EXPECT_EQ(f.name(), c.name);
        EXPECT_EQ(f.width(), c.width);
        EXPECT_EQ(f.has_width(), c.width != 0);
        EXPECT_EQ(f.decimals(), c.decimals);
        EXPECT_EQ(f.decimals_given(), c.decimals_given);
        // What is written out reads back as the same input format.
        EXPECT_EQ(runtime.input_format(f.name()).name(), f.name());
    }
}

TEST_F(Api, BadInputFormatNamesSayWhatIsWrong)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"", "empty input format name"},
        {"NLMNLEUR0.", "input format NLMNLEUR0.: width 0 is out of range (NLMNLEUR takes 1 to 32)"},
        {"NLMNLEUR33.", "input format NLMNLEUR33.: width 33 is out of range (NLMNLEUR takes 1 to 32)"},
        {"NLMNLEUR99999999.2",
         "input format NLMNLEUR99999999.2: width 99999999 is out of range (NLMNLEUR takes 1 to 32)"},
        {"NLMNLEUR12.32", "input format NLMNLEUR12.32: 32 decimals are out of range (0 to 31)"},
        {"NLMNLEUR.99", "input format NLMNLEUR.99: 99 decimals are out of range (0 to 31)"},
        {"NLMNLEUR12", "input format \"NLMNLEUR12\": a width ends with \".\" (NLMNLEUR12.)"},
        {"NLMNLEUR12.-1", "input format \"NLMNLEUR12.-1\" is not written NAME, NAMEw. or NAMEw.d (such as NLMNLEUR12.2)"},
        {"NLMNLEUR-1", "input format \"NLMNLEUR-1\" is not written NAME, NAMEw. or NAMEw.d (such as NLMNLEUR12.2)"},
        {"12.2", "input format \"12.2\" has no name before its width"},
        {"NLMNLEUX", "unknown input format \"NLMNLEUX\" (closest: NLMNLEUR)"},
        {"NLMNEUR", "unknown input format \"NLMNEUR\" (closest: NLMNLEUR, NLMNIEUR)"},
        {"usd", "unknown input format \"USD\" (closest: NLMNLUSD, NLMNIUSD)"},
        {"EUR12.2", "unknown input format \"EUR\" (closest: NLMNLEUR, NLMNIEUR)"},
        {"FOO", "unknown input format \"FOO\""},
        {"NLMNLEUR12.2x", "unknown input format \"NLMNLEUR12.2X\""},
        {"NLMN\x01LEUR", "unknown input format \"NLMN\\x01LEUR\" (closest: NLMNLEUR)"},
    };
    for (const Case &c : cases) {
        try {
            runtime.input_format(c.text);
            ADD_FAILURE() << "\"" << c.text << "\" was taken";
        } catch (const monrd::Error &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(Api, UnknownNameCarriesItsSuggestions)
{
    try {
        runtime.input_format("NLMNEUR12.");
        FAIL();
    } catch (const monrd::UnknownInputFormat &e) {
        EXPECT_EQ(e.suggestions(), (std::vector<std::string>{"NLMNLEUR", "NLMNIEUR"}));
    }
    try {
        runtime.input_format("XYZZY");
        FAIL();
    } catch (const monrd::UnknownInputFormat &e) {
        EXPECT_TRUE(e.suggestions().empty());
    }
}

// ---------------------------------------------------------------------------------------------
// Reads

// What a read gives: a value, or why there is none.
struct Outcome {
    std::optional<double> value;  // nullopt: missing
    Missing missing = Missing::none;
};

void expect_outcome(const monrd::Reading &r, const Outcome &o)
{
    EXPECT_EQ(r.missing, o.missing);
    EXPECT_EQ(r.has_value(), o.value.has_value());
    if (o.value)
        EXPECT_EQ(r.value, *o.value);
    else
        EXPECT_TRUE(std::isnan(r.value));
}

struct ReadCase {
    const char *locale;
    const char *format;
    std::string field;
    Outcome strict;   // the host's read of the text as it stands
    Outcome guarded;  // the default read
};

TEST_F(Api, ReadsAmountsAndTellsTheTwoMissingValuesApart)
{
    const Outcome no_number{std::nullopt, Missing::no_number};
    const Outcome refused{std::nullopt, Missing::refused};
    const ReadCase cases[] = {
        {"de_DE.UTF-8", "NLMNLEUR", "1.234,56 €", {1234.56}, {1234.56}},
        {"de_DE.UTF-8", "NLMNLEUR", "-1.234,56 €", {-1234.56}, {-1234.56}},
        {"de_DE.UTF-8", "NLMNIEUR", "EUR 1.234,56", {1234.56}, {1234.56}},
        {"en_US.UTF-8", "NLMNIUSD", "USD 1,234.56-", {-1234.56}, {-1234.56}},
        {"en_US.UTF-8", "NLMNLUSD", "(US$1,234.56)", {-1234.56}, {-1234.56}},
        {"en_GB.UTF-8", "NLMNLGBP", "£0.50", {0.5}, {0.5}},
        {"ja_JP.UTF-8", "NLMNLJPY", "￥1,235", {1235}, {1235}},
        {"de_DE.UTF-8", "NLMNLEUR", "", {std::nullopt, Missing::empty}, {std::nullopt, Missing::empty}},
        // A guarded read refuses what holds no amount at all, as it refuses what it cannot be
        // sure of.
        {"de_DE.UTF-8", "NLMNLEUR", "n/a", no_number, refused},
        {"de_DE.UTF-8", "NLMNLEUR", "€", no_number, refused},
        {"de_DE.UTF-8", "NLMNLEUR", "   ", no_number, no_number},
        // The international format strips the code, not the sign; a guarded read removes every
        // written form of the currency.
        {"de_DE.UTF-8", "NLMNIEUR", "1.234,56 €", no_number, {1234.56}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(std::string(c.format) + " «" + c.field + "» in " + c.locale);
        auto format = runtime.input_format(c.format);
        auto locale = runtime.locale(c.locale);
        {
            SCOPED_TRACE("strict");
            expect_outcome(runtime.read(format, c.field, locale, kStrict), c.strict);
        }
        SCOPED_TRACE("default");
        expect_outcome(runtime.read(format, c.field, locale), c.guarded);
        expect_outcome(runtime.read(format, c.field, locale, {}), c.guarded);
    }
}

TEST_F(Api, MissingValuesKeepTheBitsTheirMakerStored)
{
    auto eur = runtime.input_format("NLMNLEUR");
    EXPECT_EQ(bits(runtime.read(eur, "", de, kStrict).value), monrd::kHostMissingBits);  // the host's zfmmiss
    EXPECT_EQ(bits(runtime.read(eur, "n/a", de, kStrict).value), MONRD_MISSING_BITS);    // the module's own
    EXPECT_EQ(bits(runtime.read(eur, "", de).value), monrd::kHostMissingBits);  // guarded: the same
}

TEST_F(Api, WidthSaysHowMuchOfAFieldIsRead)
{
    auto whole = runtime.input_format("NLMNLEUR");
    auto three = runtime.input_format("NLMNLEUR3.");
    auto twelve = runtime.input_format("NLMNLEUR12.");
    std::string forty = "1" + std::string(39, '0');

    EXPECT_EQ(runtime.read(three, "12345", de, kStrict).value, 123);  // the first 3 bytes
    EXPECT_EQ(runtime.read(three, "12345", de).missing, Missing::refused);  // guarded: never a prefix
    EXPECT_EQ(runtime.read(three, "123  ", de).value, 123);  // unless it loses only blanks
    for (const monrd::ReadOptions &options : {kStrict, monrd::ReadOptions{}}) {
        SCOPED_TRACE(options.mode == monrd::Mode::strict ? "strict" : "default");
        EXPECT_EQ(runtime.read(twelve, "1,5", de, options).value, 1.5);  // a shorter field is read as it is
        const std::string sixteen = "1.234.567,89 €";  // longer than the default width 12
        EXPECT_EQ(runtime.read(whole, sixteen, de, options).value, 1234567.89);
        EXPECT_FALSE(whole.cuts(sixteen.size()));
    }
    EXPECT_EQ(three.bytes_read(5), 3u);
    EXPECT_TRUE(three.cuts(5));
    EXPECT_FALSE(three.cuts(3));
    EXPECT_FALSE(twelve.cuts(3));

    EXPECT_EQ(runtime.read(whole, forty, de, kStrict).value, 1e31);  // at most 32 bytes
    EXPECT_EQ(whole.bytes_read(40), 32u);
    EXPECT_TRUE(whole.cuts(40));
    // A guarded read does not cut a field without a width: forty digits do not fit what the
    // input format reads, and are refused rather than read as their first 32.
    EXPECT_EQ(runtime.read(whole, forty, de).missing, Missing::refused);
}

TEST_F(Api, BatchGivesWhatSingleReadsGive)
{
    auto eur = runtime.input_format("NLMNLEUR");
    // "1,234.56 €" is read wrongly by the strict batch's set-up as by a strict single read.
    std::vector<std::string_view> fields = {"1.234,56 €", "", "x", "-0,01 €", "7", "1,234.56 €"};
    auto expect_same = [&](const std::vector<monrd::Reading> &batch, const monrd::ReadOptions &options) {
        ASSERT_EQ(batch.size(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            monrd::Reading one = runtime.read(eur, fields[i], de, options);
            EXPECT_EQ(bits(batch[i].value), bits(one.value)) << fields[i];
            EXPECT_EQ(batch[i].missing, one.missing) << fields[i];
        }
    };
    expect_same(runtime.read(eur, fields, de), monrd::ReadOptions{});
    expect_same(runtime.read(eur, fields, de, monrd::ReadOptions{}), monrd::ReadOptions{});
    expect_same(runtime.read(eur, fields, de, kStrict), kStrict);
    std::vector<monrd::Reading> into(fields.size());
    runtime.read(eur, fields, de, into);
    expect_same(into, monrd::ReadOptions{});
    runtime.read(eur, fields, de, into, kStrict);
    expect_same(into, kStrict);
    EXPECT_EQ(into[5].value, 1.23456);  // strict: the host's read, wrong number included

    std::vector<monrd::Reading> short_room(2);
    EXPECT_THROW(runtime.read(eur, fields, de, short_room), monrd::Error);
    EXPECT_THROW(runtime.read(eur, fields, de, short_room, kStrict), monrd::Error);
}

TEST_F(Api, EncodingSaysWhichBytesTheLocalSymbolHas)
{
    auto eur = runtime.input_format("NLMNLEUR");
    auto latin9 = runtime.locale("de_DE.ISO-8859-15");
    EXPECT_EQ(latin9.codeset(), "ISO-8859-15");
    const std::string field = "1.234,56 \xA4";  // the euro sign in ISO-8859-15

    EXPECT_FALSE(runtime.read(eur, field, latin9, kStrict).has_value());  // UTF-8: "\xA4" is not the sign
    runtime.set_encoding("ISO-8859-15");
    EXPECT_EQ(runtime.encoding(), "ISO-8859-15");
    EXPECT_EQ(runtime.read(eur, field, latin9, kStrict).value, 1234.56);
    // Guarded reads take the ISO-8859-15 text as the Unicode it stands for: A4 is the euro sign.
    EXPECT_EQ(runtime.read(eur, field, latin9).value, 1234.56);
    EXPECT_EQ(runtime.read(eur, "1.234,56 EUR", latin9).value, 1234.56);
    runtime.set_encoding("UTF-8");
    EXPECT_EQ(runtime.read(eur, "1.234,56 €", de, kStrict).value, 1234.56);
    EXPECT_EQ(runtime.read(eur, "1.234,56 €", de).value, 1234.56);

    EXPECT_THROW(runtime.set_encoding("NO-SUCH-ENCODING"), monrd::Error);
}

TEST_F(Api, LocalesThatCannotBeHadAreErrors)
{
    for (const char *name : {"xx_XX.UTF-8", "../de_DE.UTF-8", ""}) {
        try {
            runtime.locale(name);
            ADD_FAILURE() << "\"" << name << "\" was opened";
        } catch (const monrd::Error &e) {
            EXPECT_NE(std::string(e.what()).find('"' + std::string(name) + '"'), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(Api, ReadsFromManyThreadsAtOnce)
{
    struct Job {
        monrd::InputFormat format;
        monrd::Locale locale;
        std::string field;
        double expected;
    };
    const std::vector<Job> jobs = {
        {runtime.input_format("NLMNLEUR"), de, "1.234,56 €", 1234.56},
        {runtime.input_format("NLMNIUSD"), us, "USD 1,234.56-", -1234.56},
        {runtime.input_format("NLMNLJPY"), runtime.locale("ja_JP.UTF-8"), "￥1,235", 1235},
        {runtime.input_format("NLMNLGBP"), runtime.locale("en_GB.UTF-8"), "-£0.50", -0.5},
    };
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::vector<int> wrong(kThreads, 0);
    std::vector<int> bad_traces(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                const Job &job = jobs[static_cast<std::size_t>(t + i) % jobs.size()];
                // Half the threads read strictly, half with the default (guarded) read.
                const monrd::ReadOptions options = t % 2 == 0 ? monrd::ReadOptions{} : kStrict;
                // One thread explains while the others read: its trace must hold its own read only.
                if (t == 0 && i % 10 == 0) {
                    monrd::Explanation e = runtime.explain(job.format, job.field, job.locale, kStrict);
                    bad_traces[t] += e.conventions.size() != 6 || e.numeric_calls.size() != 1;
                    wrong[t] += e.reading.value != job.expected;
                    continue;
                }
                wrong[t] += runtime.read(job.format, job.field, job.locale, options).value != job.expected;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
        EXPECT_EQ(bad_traces[t], 0) << "thread " << t;
    }
}

// ---------------------------------------------------------------------------------------------
// Explanations

TEST_F(Api, ExplanationShowsConventionsSymbolAndNumericReader)
{
    auto eur = runtime.input_format("NLMNLEUR");
    monrd::Explanation e = runtime.explain(eur, "1.234,56 €", de, kStrict);
    EXPECT_EQ(e.mode, monrd::Mode::strict);

    struct Asked {
        int item;
        const char *member;
        const char *text;
    };
    const Asked asked[] = {{157, "mon_decimal_point", ","}, {158, "mon_thousands_sep", "."},
                           {160, "positive_sign", ""},      {161, "negative_sign", "-"},
                           {168, "p_sign_posn", "1"},       {169, "n_sign_posn", "1"}};
    ASSERT_EQ(e.conventions.size(), std::size(asked));
    for (std::size_t i = 0; i < std::size(asked); ++i) {
        EXPECT_EQ(e.conventions[i].item, asked[i].item);
        EXPECT_EQ(e.conventions[i].member, asked[i].member);
        EXPECT_EQ(e.conventions[i].status, 0);
        EXPECT_EQ(e.conventions[i].text, asked[i].text);
    }

    // The one character of the euro's symbol, asked of the host's encoding.
    ASSERT_EQ(e.transcoder_calls.size(), 1u);
    EXPECT_EQ(e.transcoder_calls[0].code_point, 0x20AC);
    EXPECT_EQ(e.transcoder_calls[0].status, 0);
    EXPECT_EQ(e.transcoder_calls[0].bytes, "\xE2\x82\xAC");
    EXPECT_TRUE(e.symbol_known);
    EXPECT_TRUE(e.symbol_stripped);
    EXPECT_EQ(e.symbol, "\xE2\x82\xAC");

    ASSERT_EQ(e.numeric_calls.size(), 1u);
    EXPECT_EQ(e.numeric_calls[0].text, "1234.56");
    EXPECT_EQ(e.numeric_calls[0].w, 7);
    EXPECT_EQ(e.numeric_calls[0].status, 0);
    EXPECT_EQ(e.numeric_calls[0].stored, 1234.56);

    EXPECT_EQ(e.field, "1.234,56 €");
    EXPECT_EQ(e.w, 12);
    EXPECT_EQ(e.d, 2);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.reading.value, 1234.56);

    // The default explanation is of the guarded read: the module was handed the prepared text,
    // the symbol already removed.
    monrd::Explanation guarded = runtime.explain(eur, "1.234,56 €", de);
    EXPECT_EQ(guarded.mode, monrd::Mode::lenient);
    EXPECT_EQ(guarded.field, "1.234,56 €");
    EXPECT_EQ(guarded.prepared, "1234,56");
    EXPECT_EQ(guarded.guard_reason, "");
    EXPECT_FALSE(guarded.symbol_stripped);
    EXPECT_EQ(guarded.reading.value, 1234.56);
}

TEST_F(Api, ExplanationOfTheOtherPaths)
{
    // The international form strips the code.
    monrd::Explanation code = runtime.explain(runtime.input_format("NLMNIUSD"), "USD 12", us, kStrict);
    EXPECT_TRUE(code.transcoder_calls.empty());
    EXPECT_EQ(code.symbol, "USD");
    EXPECT_TRUE(code.symbol_stripped);

    // A symbol that is not in the field is still found when it is the code...
    monrd::Explanation absent = runtime.explain(runtime.input_format("NLMNIEUR"), "12 €", de, kStrict);
    EXPECT_TRUE(absent.symbol_known);
    EXPECT_EQ(absent.symbol, "EUR");
    EXPECT_FALSE(absent.symbol_stripped);
    // ...or made of the transcoder's bytes alone; a plain ASCII one is not.
    monrd::Explanation euro = runtime.explain(runtime.input_format("NLMNLEUR"), "12", de, kStrict);
    EXPECT_EQ(euro.symbol, "\xE2\x82\xAC");
    EXPECT_FALSE(euro.symbol_stripped);
    monrd::Explanation dollar = runtime.explain(runtime.input_format("NLMNLUSD"), "USD 12", us, kStrict);
    EXPECT_FALSE(dollar.symbol_known);
    EXPECT_FALSE(dollar.symbol_stripped);
    // "$" alone is dropped by the comma-style reader, not stripped as the symbol "US$".
    monrd::Explanation bare = runtime.explain(runtime.input_format("NLMNLUSD"), "$12.50", us, kStrict);
    EXPECT_FALSE(bare.symbol_known);
    EXPECT_EQ(bare.reading.value, 12.5);
    monrd::Explanation written = runtime.explain(runtime.input_format("NLMNLUSD"), "US$12.50", us, kStrict);
    EXPECT_EQ(written.symbol, "US$");
    EXPECT_TRUE(written.symbol_stripped);

    // An empty field: the conventions are asked for, nothing else happens.
    auto eur = runtime.input_format("NLMNLEUR");
    monrd::Explanation empty = runtime.explain(eur, "", de, kStrict);
    EXPECT_EQ(empty.conventions.size(), 6u);
    EXPECT_FALSE(empty.symbol_stripped);
    EXPECT_FALSE(empty.symbol_known);
    EXPECT_TRUE(empty.transcoder_calls.empty());  // no symbol step for an empty field
    EXPECT_TRUE(empty.numeric_calls.empty());
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.reading.missing, Missing::empty);

    // No number: the numeric reader is asked twice, the second time without signs.
    monrd::Explanation none = runtime.explain(eur, "abc", de, kStrict);
    ASSERT_EQ(none.numeric_calls.size(), 2u);
    EXPECT_NE(none.numeric_calls[0].status, 0);
    EXPECT_NE(none.numeric_calls[1].status, 0);
    EXPECT_EQ(none.reading.missing, Missing::no_number);

    // Nothing left once the symbol is gone: the numeric reader is not called at all.
    monrd::Explanation symbol_only = runtime.explain(eur, "€", de, kStrict);
    EXPECT_TRUE(symbol_only.numeric_calls.empty());
    EXPECT_EQ(symbol_only.reading.missing, Missing::no_number);

    // A cut field: the explanation shows the bytes that were read.
    std::string forty(40, '1');
    monrd::Explanation cut = runtime.explain(eur, forty, de, kStrict);
    EXPECT_EQ(cut.field, std::string(32, '1'));
    EXPECT_EQ(cut.field_size, 40u);
}

TEST_F(Api, ExplanationShowsTheCodeStandingInForASymbolTheEncodingLacks)
{
    auto eur = runtime.input_format("NLMNLEUR");
    runtime.set_encoding("ISO-8859-1");  // has no euro sign
    monrd::Explanation e = runtime.explain(eur, "1.234,56 EUR", de, kStrict);
    runtime.set_encoding("UTF-8");
    // The transcoder had no bytes for the euro sign; the format stripped the code instead.
    ASSERT_EQ(e.transcoder_calls.size(), 1u);
    EXPECT_EQ(e.transcoder_calls[0].code_point, 0x20AC);
    EXPECT_NE(e.transcoder_calls[0].status, 0);
    EXPECT_TRUE(e.transcoder_calls[0].bytes.empty());
    EXPECT_EQ(e.symbol, "EUR");
    EXPECT_TRUE(e.symbol_stripped);
    EXPECT_EQ(e.reading.value, 1234.56);  // the module fell back to the code as well
}

TEST_F(Api, ExplainAndReadAgree)
{
    for (const char *field : {"1.234,56 €", "-5 €", "", "x", "(1,5)", "1.234.567", "1,234.56 €"}) {
        for (const char *name : {"NLMNLEUR", "NLMNIEUR", "NLMNLEUR4."}) {
            auto format = runtime.input_format(name);
            for (const monrd::ReadOptions &options : {kStrict, monrd::ReadOptions{}}) {
                monrd::Reading r = runtime.read(format, field, de, options);
                monrd::Explanation e = runtime.explain(format, field, de, options);
                std::string where = std::string(name) + " «" + field + "» " +
                                    (options.mode == monrd::Mode::strict ? "strict" : "default");
                EXPECT_EQ(bits(e.reading.value), bits(r.value)) << where;
                EXPECT_EQ(e.reading.missing, r.missing) << where;
                EXPECT_EQ(e.mode, options.mode) << where;
            }
            monrd::Explanation by_default = runtime.explain(format, field, de);
            EXPECT_EQ(bits(by_default.reading.value), bits(runtime.read(format, field, de).value));
            EXPECT_EQ(by_default.mode, monrd::Mode::lenient);
        }
    }
}

TEST(ApiRuntime, InputFormatsAndLocalesMoveWithTheRuntime)
{
    monrd::Runtime first;
    monrd::InputFormat eur = first.input_format("NLMNLEUR");
    monrd::Locale de = first.locale("de_DE.UTF-8");
    monrd::Runtime second = std::move(first);
    EXPECT_EQ(second.read(eur, "1,5 €", de).value, 1.5);
    EXPECT_EQ(second.formats().size(), 2 * kCodes.size());
}

// Options::locale_path names the folders a locale the system lacks is looked for in, ahead of
// MONRD_LOCALE_PATH. Each case opens a name no other test opens: a name is opened once a process.
TEST(ApiRuntime, LocalePathChoosesTheLocaleFolders)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("monrd_api_locales-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char *name : {"xx_OPT1.UTF-8", "xx_OPT2.UTF-8"})
        fs::create_directory_symlink(fs::path(MONRD_TEST_LOCALE_DIR) / "fr_FR.UTF-8", dir / name);
    ASSERT_EQ(::setenv("MONRD_LOCALE_PATH", "/nonexistent/monrd", 1), 0);

    {
        monrd::Options options;
        options.locale_path = "/nonexistent/monrd:" + dir.string();  // searched in order
        monrd::Runtime runtime(options);
        monrd::Locale fr = runtime.locale("xx_OPT1.UTF-8");
        EXPECT_EQ(runtime.read(runtime.input_format("NLMNLEUR"), "1\u202F234,56 €", fr).value, 1234.56);
    }
    {
        monrd::Runtime runtime;  // MONRD_LOCALE_PATH names no such folder
        try {
            runtime.locale("xx_OPT2.UTF-8");
            ADD_FAILURE() << "opened a locale outside the folders searched";
        } catch (const monrd::Error &e) {
            EXPECT_NE(std::string(e.what()).find("/nonexistent/monrd"), std::string::npos) << e.what();
        }
    }
    ::unsetenv("MONRD_LOCALE_PATH");
    {
        monrd::Options options;
        options.locale_path = dir.string();
        monrd::Runtime runtime(options);
        EXPECT_NO_THROW(runtime.locale("xx_OPT2.UTF-8"));
    }
    fs::remove_all(dir);
}

// A locale compiled on first use makes the caller wait: Options::notice is told so before the
// compile, once, and never when the cache already holds it; without one the line goes to
// standard error. The compiles here are a stand-in localedef's copy of the build's en_US.UTF-8.
TEST(ApiRuntime, NoticeSaysWhenALocaleIsCompiled)
{
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/share/i18n/locales/cy_GB") || !fs::exists("/usr/share/i18n/locales/ga_IE"))
        GTEST_SKIP() << "no locale sources on this machine";
    for (const char *name : {"cy_GB.UTF-8", "ga_IE.UTF-8"})
        if (locale_t installed = newlocale(LC_ALL_MASK, name, locale_t{})) {
            freelocale(installed);
            GTEST_SKIP() << "this machine has " << name << " installed";
        }
    fs::path dir = fs::temp_directory_path() / ("monrd_api_compile-" + std::to_string(::getpid()));
    fs::create_directories(dir / "no-locales");
    fs::path localedef = dir / "localedef";
    std::ofstream(localedef) << "#!/bin/sh\nmkdir \"$6\" && cp -R '" MONRD_TEST_LOCALE_DIR "/en_US.UTF-8/.' \"$6\"/\n";
    fs::permissions(localedef, fs::perms::owner_all);
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1), 0);
    ASSERT_EQ(::setenv("MONRD_LOCALEDEF", localedef.c_str(), 1), 0);
    monrd::Options options;
    options.locale_path = (dir / "no-locales").string();
    {
        std::vector<std::string> told;
        options.notice = [&](std::string_view message) { told.emplace_back(message); };
        monrd::Runtime runtime(options);
        testing::internal::CaptureStderr();
        monrd::Locale compiled = runtime.locale("cy_GB.UTF-8");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // told, not written
        EXPECT_EQ(told, (std::vector<std::string>{"compiling locale cy_GB.UTF-8 for first use\u2026"}));
        EXPECT_EQ(runtime.read(runtime.input_format("NLMNLUSD"), "$1,234.56", compiled).value, 1234.56);
        runtime.locale("cy_GB.utf8");  // in the cache now
        EXPECT_EQ(told.size(), 1u);
    }
    {
        options.notice = nullptr;
        monrd::Runtime runtime(options);
        testing::internal::CaptureStderr();
        runtime.locale("ga_IE.UTF-8");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "compiling locale ga_IE.UTF-8 for first use\u2026\n");
    }
    ::unsetenv("MONRD_LOCALEDEF");
    ::unsetenv("XDG_CACHE_HOME");
    fs::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// The environment's locale

TEST(EnvironmentLocale, FirstOfLcAllLcMonetaryLangThatIsSet)
{
    struct Case {
        const char *lc_all;  // nullptr: unset
        const char *lc_monetary;
        const char *lang;
        const char *expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8"},
        {nullptr, "en_US.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"},
        {"", "en_US.UTF-8", "fr_FR.UTF-8", "en_US.UTF-8"},  // empty counts as unset
        {nullptr, nullptr, "fr_FR.UTF-8", "fr_FR.UTF-8"},
        {nullptr, "", "", "C"},
        {nullptr, nullptr, nullptr, "C"},
    };
    const char *names[] = {"LC_ALL", "LC_MONETARY", "LANG"};
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char *v = std::getenv(names[i]))
            saved[i] = v;

    for (const Case &c : cases) {
        const char *values[] = {c.lc_all, c.lc_monetary, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i] != nullptr)
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        EXPECT_EQ(monrd::monetary_locale_from_environment(), c.expected);
    }

    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

}  // namespace

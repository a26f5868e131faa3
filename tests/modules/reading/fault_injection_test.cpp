// Host services failing under a read: each locale query, the transcoder, the standard numeric
// reader. A failure never ends the read; it gives the documented default and status 0.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "modules/reading/host_faults.h"
#include "modules/reading/module_reader.h"

namespace {

using monrd::test::FailingTranscoder;
using monrd::test::FailingWzifmn;
using monrd::test::ModuleReader;
using monrd::test::read_record;
using monrd::test::RecordAfter;
using monrd::test::ScriptedLocale;

constexpr uint64_t kAnyLocale = 0x51;

// German-style conventions with a positive sign, so that every item has something to do.
void set_conventions(ScriptedLocale &locale)
{
    locale.set(LCITEM_MON_DECIMAL_POINT, ",");
    locale.set(LCITEM_MON_THOUSANDS_SEP, ".");
    locale.set(LCITEM_POSITIVE_SIGN, "+");
    locale.set(LCITEM_NEGATIVE_SIGN, "-");
    locale.set(LCITEM_P_SIGN_POSN, "1");
    locale.set(LCITEM_N_SIGN_POSN, "1");
}

struct ConventionFault {
    const char *what;
    int32_t item;
    const char *faulty_text;  // nullptr: the query fails; else the item's text
    const char *field;
    double normal;
    double faulted;  // NAN: the modules' missing value
};

// What each failing item turns into: "" for a text, 0 for a number.
const ConventionFault kConventionFaults[] = {
    // no decimal point: the "," stays and is dropped with the separators
    {"mon_decimal_point fails", LCITEM_MON_DECIMAL_POINT, nullptr, "1.234,50", 1234.5, 123450},
    // no separator: the "." is nobody's and reads as the decimal point
    {"mon_thousands_sep fails", LCITEM_MON_THOUSANDS_SEP, nullptr, "1.234", 1234, 1.234},
    // no positive sign: the "+" stays in the text, which then holds no number
    {"positive_sign fails", LCITEM_POSITIVE_SIGN, nullptr, "12+", 12, NAN},
    // no negative sign: nothing marks the amount negative; zifmcma drops the "-"
    {"negative_sign fails", LCITEM_NEGATIVE_SIGN, nullptr, "12-", -12, 12},
    // p_sign_posn 0: parentheses are the positive notation and go
    {"p_sign_posn fails", LCITEM_P_SIGN_POSN, nullptr, "(12)", -12, 12},
    {"p_sign_posn is no number", LCITEM_P_SIGN_POSN, "x", "(12)", -12, 12},
    // n_sign_posn 0: parentheses are the negative notation, and a "-" is no sign
    {"n_sign_posn fails", LCITEM_N_SIGN_POSN, nullptr, "12-", -12, 12},
    {"n_sign_posn is no number", LCITEM_N_SIGN_POSN, "1x", "12-", -12, 12},
    {"n_sign_posn has no low bits", LCITEM_N_SIGN_POSN, "256", "12-", -12, 12},
};

void PrintTo(const ConventionFault &c, std::ostream *os) { *os << c.what << " on «" << c.field << "»"; }

class LocaleQueryFaults : public testing::TestWithParam<ConventionFault> {};

TEST_P(LocaleQueryFaults, GiveTheDocumentedDefault)
{
    const ConventionFault &c = GetParam();
    for (const char *module : {"monrdloc", "monrdint"}) {
        SCOPED_TRACE(module);
        ModuleReader reader(module);
        ScriptedLocale locale(reader.host());
        set_conventions(locale);
        RecordAfter normal = read_record(reader.routine("USD"), c.field, kAnyLocale);
        EXPECT_EQ(normal.status, 0);
        EXPECT_EQ(normal.value(), c.normal) << "«" << c.field << "» with every item found";

        if (c.faulty_text == nullptr)
            locale.fail(c.item);
        else
            locale.set(c.item, c.faulty_text);
        RecordAfter faulted = read_record(reader.routine("USD"), c.field, kAnyLocale);
        EXPECT_EQ(faulted.status, 0);
        if (std::isnan(c.faulted))
            EXPECT_TRUE(faulted.modules_missing()) << faulted.value();
        else
            EXPECT_EQ(faulted.value(), c.faulted) << "«" << c.field << "» when " << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(EachItem, LocaleQueryFaults, testing::ValuesIn(kConventionFaults),
                         [](const auto &info) {
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(LocaleQueryFaults, AllItemsFailingAtOnce)
{
    // No separator, no decimal point, parentheses for negative amounts: «(1.234,50)» keeps its
    // "." and loses its ","; the parentheses make it negative.
    ModuleReader reader("monrdint");
    ScriptedLocale locale(reader.host());
    RecordAfter r = read_record(reader.routine("USD"), "(1.234,50)", kAnyLocale);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value(), -1.2345);
    EXPECT_EQ(r.d, 2);
    RecordAfter empty = read_record(reader.routine("USD"), "", kAnyLocale);
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.bits, monrd::kHostMissingBits);
}

struct TranscodeFault {
    const char *currency;
    int fail_on;     // 0: every call fails
    int calls;       // calls made before the walk stopped
    const char *symbol;  // the local symbol, in UTF-8, which no longer goes
};

const TranscodeFault kTranscodeFaults[] = {
    {"EUR", 0, 1, "\u20ac"},
    {"EUR", 1, 1, "\u20ac"},
    {"RUB", 1, 1, "\u0440\u0443\u0431"},
    {"RUB", 2, 2, "\u0440\u0443\u0431"},  // a failure stops the walk at once
    {"RUB", 3, 3, "\u0440\u0443\u0431"},  // what earlier calls built is not used either
    {"RUR", 2, 2, "\u0440."},
    {"CZK", 0, 1, "K\u010d"},
};

TEST(TranscoderFaults, GiveTheThreeLetterCode)
{
    ModuleReader reader("monrdloc");
    uint64_t en_us = monrd::open_locale("en_US.UTF-8");
    for (const TranscodeFault &c : kTranscodeFaults) {
        SCOPED_TRACE(std::string(c.currency) + " failing on call " + std::to_string(c.fail_on));
        std::string with_symbol = std::string(c.symbol) + "12.50";
        std::string with_code = std::string(c.currency) + " 12.50";
        EXPECT_EQ(read_record(reader.routine(c.currency), with_symbol, en_us).value(), 12.5) << "before the fault";
        EXPECT_TRUE(read_record(reader.routine(c.currency), with_code, en_us).modules_missing()) << "before the fault";

        FailingTranscoder transcoder(reader.host(), c.fail_on);
        RecordAfter code = read_record(reader.routine(c.currency), with_code, en_us);
        EXPECT_EQ(code.status, 0);
        EXPECT_EQ(code.value(), 12.5) << "the code is stripped";
        EXPECT_EQ(transcoder.calls(), c.calls);
        transcoder.reset();
        RecordAfter symbol = read_record(reader.routine(c.currency), with_symbol, en_us);
        EXPECT_EQ(symbol.status, 0);
        EXPECT_TRUE(symbol.modules_missing()) << "the symbol's bytes stay: " << symbol.value();
    }
}

TEST(TranscoderFaults, NoCallForAnEmptyField)
{
    ModuleReader local("monrdloc");
    uint64_t en_us = monrd::open_locale("en_US.UTF-8");
    FailingTranscoder transcoder(local.host(), 0);
    EXPECT_EQ(read_record(local.routine("EUR"), "", en_us).status, 1);
    EXPECT_EQ(transcoder.calls(), 0);
}

struct NumericFault {
    const char *field;
    std::optional<uint64_t> first, second;
    uint64_t left;  // what the result holds afterwards
};

constexpr uint64_t kStoredFirst = 0x4028000000000000ull;   // 12.0
constexpr uint64_t kStoredSecond = 0x4045000000000000ull;  // 42.0

const NumericFault kNumericFaults[] = {
    {"-12", kStoredFirst, kStoredSecond, kStoredSecond},  // not negated: the read failed
    {"12", kStoredFirst, kStoredSecond, kStoredSecond},
    {"(1,234.50)", kStoredFirst, kStoredSecond, kStoredSecond},
    {"5-", kStoredFirst, std::nullopt, kStoredFirst},
    {"5-", std::nullopt, std::nullopt, MONRD_MISSING_BITS},
};

TEST(NumericReaderFaults, BothCallsFailingLeaveWhatWasStored)
{
    uint64_t en_us = monrd::open_locale("en_US.UTF-8");
    for (const char *module : {"monrdloc", "monrdint"}) {
        ModuleReader reader(module);
        auto zifmcma_of = reader.module().get<int32_t (*)(ifmcall *)>("zifmcma");
        for (const NumericFault &c : kNumericFaults) {
            SCOPED_TRACE(std::string(module) + " «" + c.field + "»");
            FailingWzifmn wzifmn(reader.host(), c.first, c.second);
            RecordAfter r = read_record(reader.routine("USD"), c.field, en_us);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(wzifmn.calls(), 2);
            EXPECT_EQ(r.bits, c.left);
            EXPECT_EQ(r.resultlen, 8);

            // zifmcma on its own passes the second call's status on.
            wzifmn.reset();
            RecordAfter direct = read_record(zifmcma_of, c.field, en_us);
            EXPECT_EQ(direct.status, FailingWzifmn::kFirstStatus + 1);
            EXPECT_EQ(direct.bits, c.left);
            EXPECT_EQ(direct.resultlen, 8);
        }
    }
}

}  // namespace

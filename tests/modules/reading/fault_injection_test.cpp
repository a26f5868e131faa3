// Host services failing under a read, on the fake host answering as our runtime does but for the
// fault: each locale query, the transcoder, the standard numeric reader. A failure never ends the read; it gives the documented default and status 0.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "contract/family_records.h"
#include "host/host_block.h"
#include "support/currencies.h"
#include "support/fake_host/fake_host.h"
#include "support/loaded_module.h"

namespace {

using monrd::fake::FakeHost;
using monrd::fake::Scenario;
using monrd::test::LoadedModule;

// One read with every field of the record left for the test to look at.
struct RecordAfter {
    int32_t status;
    uint64_t bits;
    int32_t d;
    int32_t resultlen;
    double value() const { return std::bit_cast<double>(bits); }
    bool modules_missing() const { return bits == MONRD_MISSING_BITS; }
};

constexpr uint64_t kResultBefore = 0x0123456789ABCDEFull;
constexpr int32_t kResultlenBefore = -7;

// A module entered with the fake host answering as our runtime does, except where the test's
// scenario puts a fault in.
class FaultyReader {
public:
    explicit FaultyReader(const char *module) : module_(module)
    {
        module_.get<const void *(*)(void *, void *)>("mcn_main")(host_.gcb(), host_.pidb());
        auto entry = module_.get<void *(*)(int32_t)>(module);
        routines_ = static_cast<routine_block *>(entry(FAMILY_ROUTINES));
        if (routines_ == nullptr)
            throw std::runtime_error("no routine block");
        scenario.own_items = false;
    }

    input_format_fn routine(std::string_view code) const
    {
        return routines_->routines[monrd::test::currency_position(code)];
    }
    input_format_fn zifmcma() const { return module_.get<input_format_fn>("zifmcma"); }

    RecordAfter read(input_format_fn routine, std::string_view field, uint64_t locale, int32_t d = 2)
    {
        double result = std::bit_cast<double>(kResultBefore);
        ifmcall call = {};
        call.w = static_cast<int32_t>(field.size() < 32 ? field.size() : 32);
        call.d = d;
        call.text = field.data();
        call.textlen = static_cast<int32_t>(field.size());
        call.result = &result;
        call.resultlen = kResultlenBefore;
        call.locale = locale;
        host_.begin(scenario, &call);
        int32_t status = routine(&call);
        seen_ = host_.end();
        return {status, std::bit_cast<uint64_t>(result), call.d, call.resultlen};
    }
    const monrd::fake::Observed &seen() const { return seen_; }

    // The scenario every read is served: by default the runtime's items of the locale.
    Scenario scenario;

    // Locale items served from the scenario: text per item, or none for a query that fails.
    void own_items() { scenario.own_items = true; }
    void set(int32_t item, std::optional<std::string> text) { scenario.items[index_of(item)] = std::move(text); }
    void fail(int32_t item) { set(item, std::nullopt); }

private:
    static int index_of(int32_t item)
    {
        for (int k = 0; k < 6; k++)
            if (monrd::fake::kConventionItems[k] == item)
                return k;
        throw std::runtime_error("item " + std::to_string(item) + " is not asked for by a read");
    }

    FakeHost host_{{.answers = monrd::fake::Answers::Runtime}};
    LoadedModule module_;
    routine_block *routines_ = nullptr;
    monrd::fake::Observed seen_;
};

constexpr uint64_t kAnyLocale = 0x51;

// German-style conventions with a positive sign, so that every item has something to do.
void set_conventions(FaultyReader &reader)
{
    reader.own_items();
    reader.set(LCITEM_MON_DECIMAL_POINT, ",");
    reader.set(LCITEM_MON_THOUSANDS_SEP, ".");
    reader.set(LCITEM_POSITIVE_SIGN, "+");
    reader.set(LCITEM_NEGATIVE_SIGN, "-");
    reader.set(LCITEM_P_SIGN_POSN, "1");
    reader.set(LCITEM_N_SIGN_POSN, "1");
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
        FaultyReader reader(module);
        set_conventions(reader);
        RecordAfter normal = reader.read(reader.routine("USD"), c.field, kAnyLocale);
        EXPECT_EQ(normal.status, 0);
        EXPECT_EQ(normal.value(), c.normal) << "«" << c.field << "» with every item found";

        if (c.faulty_text == nullptr)
            reader.fail(c.item);
        else
            reader.set(c.item, c.faulty_text);
        RecordAfter faulted = reader.read(reader.routine("USD"), c.field, kAnyLocale);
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
    FaultyReader reader("monrdint");
    reader.own_items();  // and every query fails
    RecordAfter r = reader.read(reader.routine("USD"), "(1.234,50)", kAnyLocale);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.value(), -1.2345);
    EXPECT_EQ(r.d, 2);
    RecordAfter empty = reader.read(reader.routine("USD"), "", kAnyLocale);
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
    FaultyReader reader("monrdloc");
    uint64_t en_us = monrd::open_locale("en_US.UTF-8");
    for (const TranscodeFault &c : kTranscodeFaults) {
        SCOPED_TRACE(std::string(c.currency) + " failing on call " + std::to_string(c.fail_on));
        std::string with_symbol = std::string(c.symbol) + "12.50";
        std::string with_code = std::string(c.currency) + " 12.50";
        reader.scenario.transcode = monrd::fake::Transcode::Host;
        EXPECT_EQ(reader.read(reader.routine(c.currency), with_symbol, en_us).value(), 12.5) << "before the fault";
        EXPECT_TRUE(reader.read(reader.routine(c.currency), with_code, en_us).modules_missing()) << "before the fault";

        reader.scenario.transcode = monrd::fake::Transcode::FailOnCall;
        reader.scenario.transcode_call = c.fail_on;
        RecordAfter code = reader.read(reader.routine(c.currency), with_code, en_us);
        EXPECT_EQ(code.status, 0);
        EXPECT_EQ(code.value(), 12.5) << "the code is stripped";
        EXPECT_EQ(reader.seen().transcode_calls, c.calls);
        RecordAfter symbol = reader.read(reader.routine(c.currency), with_symbol, en_us);
        EXPECT_EQ(symbol.status, 0);
        EXPECT_TRUE(symbol.modules_missing()) << "the symbol's bytes stay: " << symbol.value();
    }
}

TEST(TranscoderFaults, NoCallForAnEmptyField)
{
    FaultyReader local("monrdloc");
    uint64_t en_us = monrd::open_locale("en_US.UTF-8");
    local.scenario.transcode = monrd::fake::Transcode::FailOnCall;
    local.scenario.transcode_call = 0;
    EXPECT_EQ(local.read(local.routine("EUR"), "", en_us).status, 1);
    EXPECT_EQ(local.seen().transcode_calls, 0);
}

struct NumericFault {
    const char *field;
    std::optional<uint64_t> first, second;
    uint64_t left;  // what the result holds afterwards
};

constexpr int32_t kFirstStatus = 0x71;  // call n returns kFirstStatus + n - 1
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
        FaultyReader reader(module);
        for (const NumericFault &c : kNumericFaults) {
            SCOPED_TRACE(std::string(module) + " «" + c.field + "»");
            // wzifmn failing on every call, after storing the bits given for that call (if any).
            reader.scenario.numeric = monrd::fake::Numeric::Fail;
            reader.scenario.failed_status = kFirstStatus;
            reader.scenario.failed_store[0] = c.first;
            reader.scenario.failed_store[1] = c.second;
            RecordAfter r = reader.read(reader.routine("USD"), c.field, en_us);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(reader.seen().wzifmn_calls, 2);
            EXPECT_EQ(r.bits, c.left);
            EXPECT_EQ(r.resultlen, 8);

            // zifmcma on its own passes the second call's status on.
            RecordAfter direct = reader.read(reader.zifmcma(), c.field, en_us);
            EXPECT_EQ(direct.status, kFirstStatus + 1);
            EXPECT_EQ(direct.bits, c.left);
            EXPECT_EQ(direct.resultlen, 8);
        }
    }
}

}  // namespace

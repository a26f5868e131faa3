// zifmcma, called by name in each module after the module has been entered with our runtime's
// host block. A recording hook in front of wzifmn (vector 0 slot 305) shows exactly which text
// and width reached the host's reader on each call; behind the hook stands either the runtime's
// own wzifmn or a scripted reader whose answers the test chooses.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/ifmcall.h"
#include "host/host_block.h"
#include "support/loaded_module.h"
#include "modules/comma_reader/zifmcma.h"
#include "modules/text/text.h"

namespace {

using monrd::HostBlock;
using monrd::test::LoadedModule;
using Reader = int32_t (*)(ifmcall *);

// What one wzifmn call was given.
struct Reach {
    std::string text;  // the w bytes at text
    int32_t w;
    int32_t d;
    int32_t textlen;
    const char *text_address;
    double *result;
    int32_t resultlen;
    uint8_t flags;
};

// The hook's state: C-linkage routines in a slot cannot carry a closure.
std::vector<Reach> g_reaches;
Reader g_reader = nullptr;  // where the hook passes each call on

extern "C" int32_t recording_wzifmn(ifmcall *call)
{
    g_reaches.push_back({std::string(call->text, static_cast<std::size_t>(call->w)), call->w, call->d,
                         call->textlen, call->text, call->result, call->resultlen, call->flags});
    return g_reader(call);
}

// A scripted reader: call n returns step n's status and, when given, stores its bits.
struct Step {
    int32_t status;
    std::optional<uint64_t> store = std::nullopt;
};
std::vector<Step> g_script;
std::size_t g_step = 0;

extern "C" int32_t scripted_wzifmn(ifmcall *call)
{
    if (g_step >= g_script.size()) {
        ADD_FAILURE() << "wzifmn called " << g_step + 1 << " times; the script has " << g_script.size();
        return -1;
    }
    const Step &s = g_script[g_step++];
    if (s.store) std::memcpy(call->result, &*s.store, sizeof *s.store);
    return s.status;
}

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// ---------------------------------------------------------------------------------------------
// A field, what should come of it, and one read of it.

struct Field {
    std::string text;
    std::optional<int32_t> w = std::nullopt;        // default: the text's size
    int32_t d = 0;
    uint8_t flags = 0;
    std::optional<int32_t> textlen = std::nullopt;  // default: the text's size
};

struct Status {
    enum Kind { Code, ReaderFailed } kind;
    int32_t code;
};
constexpr Status ok{Status::Code, 0};
constexpr Status code(int32_t c) { return {Status::Code, c}; }
constexpr Status reader_failed{Status::ReaderFailed, 0};  // non-zero, from the runtime's wzifmn

constexpr uint64_t kUntouchedBits = 0x4045000000000000ull;  // 42.0, there before the call
constexpr int32_t kUntouchedLength = -7;                    // resultlen before the call

struct Result {
    enum Kind { Bits, Any } kind;
    uint64_t bits;
};
Result value(double v) { return {Result::Bits, bits(v)}; }
constexpr Result missing{Result::Bits, MONRD_MISSING_BITS};
constexpr Result host_missing{Result::Bits, monrd::kHostMissingBits};
constexpr Result untouched{Result::Bits, kUntouchedBits};
constexpr Result any{Result::Any, 0};

struct Outcome {
    int32_t status;
    uint64_t bits;
    std::vector<std::string> reached;
};

std::string hex(uint64_t v)
{
    char s[24];
    std::snprintf(s, sizeof s, "0x%016llx", static_cast<unsigned long long>(v));
    return s;
}

void expect_status(int32_t actual, Status expected)
{
    if (expected.kind == Status::Code) {
        EXPECT_EQ(actual, expected.code) << "status " << hex(static_cast<uint32_t>(actual));
        return;
    }
    const int32_t own[] = {ZIFMCMA_W_TOO_SMALL, ZIFMCMA_W_TOO_LARGE, ZIFMCMA_D_TOO_SMALL,
                           ZIFMCMA_D_TOO_LARGE, ZIFMCMA_MISPLACED_PAREN, ZIFMCMA_SIGN_ONLY};
    EXPECT_NE(actual, 0) << "wzifmn was to fail";
    for (int32_t c : own) EXPECT_NE(actual, c) << "a status of zifmcma's own, not wzifmn's";
}

void expect_result(uint64_t actual, Result expected)
{
    if (expected.kind == Result::Any)
        return;  // what a failing reader left is its own
    EXPECT_EQ(hex(actual), hex(expected.bits)) << "stored " << std::bit_cast<double>(actual);
}

class Zifmcma : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        host_ = std::make_unique<HostBlock>();
        module_ = std::make_unique<LoadedModule>(GetParam());
        auto mcn_main = module_->get<const void *(*)(void *, void *)>("mcn_main");
        ASSERT_NE(mcn_main(host_->gcb(), host_->pidb()), nullptr);
        zifmcma_ = module_->get<int32_t (*)(ifmcall *)>("zifmcma");

        g_reaches.clear();
        g_reader = reinterpret_cast<Reader>(host_->slot(0, 305));
        ASSERT_NE(g_reader, nullptr) << "the runtime installs no wzifmn at 0/305";
        host_->set_slot(0, 305, reinterpret_cast<HostBlock::Routine>(&recording_wzifmn));
    }
    void TearDown() override { g_reader = nullptr; }

    // Put the scripted reader behind the hook instead of the runtime's wzifmn.
    static void script(std::vector<Step> steps)
    {
        g_script = std::move(steps);
        g_step = 0;
        g_reader = &scripted_wzifmn;
    }

    // One read, with the checks that hold for every read: the record comes back as the caller
    // passed it (resultlen aside), the caller's text bytes are unchanged, wzifmn saw the caller's
    // fields and a private copy of the text, and resultlen is 8 exactly when wzifmn was called.
    Outcome read(const Field &f)
    {
        g_reaches.clear();
        const auto size = static_cast<int32_t>(f.text.size());
        std::vector<char> bytes(f.text.begin(), f.text.end());
        bytes.push_back('\x7f');  // one byte past the field, never to be read as part of it
        const std::vector<char> original = bytes;
        double result = std::bit_cast<double>(kUntouchedBits);

        ifmcall call;
        std::memset(&call, 0xA5, sizeof call);  // the host's bytes, which stay the host's
        call.w = f.w.value_or(size);
        call.d = f.d;
        call.text = bytes.data();
        call.textlen = f.textlen.value_or(size);
        call.result = &result;
        call.resultlen = kUntouchedLength;
        call.locale = 0x1122334455667788ull;
        call.flags = f.flags;
        ifmcall before;
        std::memcpy(&before, &call, sizeof call);

        Outcome out;
        out.status = zifmcma_(&call);
        out.bits = bits(result);

        EXPECT_EQ(bytes, original) << "the caller's text was written";
        EXPECT_EQ(call.resultlen, g_reaches.empty() ? kUntouchedLength : 8);
        call.resultlen = before.resultlen;
        EXPECT_EQ(std::memcmp(&call, &before, sizeof call), 0) << "the record was not put back";
        for (const Reach &r : g_reaches) {
            out.reached.push_back(r.text);
            EXPECT_EQ(r.d, f.d);
            EXPECT_EQ(r.textlen, before.textlen);
            EXPECT_EQ(r.result, &result);
            EXPECT_EQ(r.resultlen, kUntouchedLength);
            EXPECT_EQ(r.flags, f.flags);
            EXPECT_TRUE(r.text_address < bytes.data() || r.text_address >= bytes.data() + bytes.size())
                << "wzifmn was pointed at the caller's text, not a private copy";
        }
        return out;
    }

private:
    std::unique_ptr<HostBlock> host_;        // outlives the module entered with it
    std::unique_ptr<LoadedModule> module_;
    int32_t (*zifmcma_)(ifmcall *) = nullptr;
};

struct Case {
    const char *name;
    Field field;
    std::vector<std::string> reached;  // the text of each wzifmn call, in order
    Status status;
    Result result;
};

void run_case(Outcome out, const Case &c)
{
    EXPECT_EQ(out.reached, c.reached);
    expect_status(out.status, c.status);
    expect_result(out.bits, c.result);
}

// ---------------------------------------------------------------------------------------------
// With the runtime's own wzifmn.

const std::string k27Blanks(27, ' ');
const std::string k32Blanks(32, ' ');

const Case runtime_cases[] = {
    // decorations and signs
    {"(1,234.50)", {"(1,234.50)", {}, 2}, {"1234.50"}, ok, value(-1234.5)},
    {"$ 1,000 %: the percent sign does not scale", {"$ 1,000 %"}, {"1000"}, ok, value(1000)},
    {"--5", {"--5"}, {"5"}, ok, value(-5)},
    {"5- is read again without the -", {"5-"}, {"5-", "5"}, ok, value(5)},
    {"-5- is negative and read again", {"-5-"}, {"5-", "5"}, ok, value(-5)},
    {"(12", {"(12"}, {"12"}, ok, value(-12)},
    {"(12)", {"(12)"}, {"12"}, ok, value(-12)},
    {"12)", {"12)"}, {"12"}, ok, value(12)},
    {"blanks inside are dropped", {"- 1 2"}, {"12"}, ok, value(-12)},
    {"$5", {"$5"}, {"5"}, ok, value(5)},
    {"plain", {"  42.5  "}, {"42.5"}, ok, value(42.5)},
    // zero and missing results of a negative amount
    {"(0) is +0", {"(0)"}, {"0"}, ok, value(0.0)},
    {"-0.00 is +0", {"-0.00"}, {"0.00"}, ok, value(0.0)},
    {"- . keeps the host's missing value", {"-."}, {"."}, ok, host_missing},
    {". is the host's missing value", {"."}, {"."}, ok, host_missing},
    // nothing to read
    {"empty field", {""}, {}, ok, missing},
    {"ignored characters only", {" ,$%) ,"}, {}, ok, missing},
    {"-", {"-"}, {}, code(ZIFMCMA_SIGN_ONLY), missing},
    {"(", {"("}, {}, code(ZIFMCMA_SIGN_ONLY), missing},
    {"--", {"--"}, {}, code(ZIFMCMA_SIGN_ONLY), missing},
    {"(-", {"(-"}, {}, code(ZIFMCMA_SIGN_ONLY), missing},
    {"( - ) $", {"( - ) $"}, {}, code(ZIFMCMA_SIGN_ONLY), missing},
    {"((1", {"((1"}, {}, code(ZIFMCMA_MISPLACED_PAREN), missing},
    {"1(2", {"1(2"}, {}, code(ZIFMCMA_MISPLACED_PAREN), missing},
    {"-(1", {"-(1"}, {}, code(ZIFMCMA_MISPLACED_PAREN), missing},
    {"--(", {"--("}, {}, code(ZIFMCMA_MISPLACED_PAREN), missing},
    // d reaches wzifmn as the caller set it
    {"1234 with d 2", {"1234", {}, 2}, {"1234"}, ok, value(12.34)},
    {"-1234 with d 2", {"-1234", {}, 2}, {"1234"}, ok, value(-12.34)},
    {"12.5 with d 2", {"12.5", {}, 2}, {"12.5"}, ok, value(12.5)},
    // how much of the field counts
    {"w 3 of 5 bytes", {"12345", 3}, {"123"}, ok, value(123)},
    {"textlen 2 under w 5", {"12345", 5, 0, 0, 2}, {"12"}, ok, value(12)},
    {"w 40 over textlen 40 reads 32 bytes", {k27Blanks + "12345" + "-garbage", 40}, {"12345"}, ok, value(12345)},
    {"a 33rd byte is not read", {k32Blanks + "5"}, {}, ok, missing},
    {"w 0 unchecked", {"5", 0}, {}, ok, missing},
    {"negative w unchecked", {"5", -5}, {}, ok, missing},
    {"negative textlen", {"5", 1, 0, 0, -1}, {}, ok, missing},
    {"negative textlen, w 40", {"5", 40, 0, 0, INT32_MIN}, {}, ok, missing},
    // range check, in order w then d
    {"check: w 0, d out of range too", {"5", 0, 99, IFMCALL_CHECK_RANGE}, {}, code(ZIFMCMA_W_TOO_SMALL), untouched},
    {"check: w -1", {"5", -1, 0, IFMCALL_CHECK_RANGE}, {}, code(ZIFMCMA_W_TOO_SMALL), untouched},
    {"check: w 33", {"5", 33, -1, IFMCALL_CHECK_RANGE}, {}, code(ZIFMCMA_W_TOO_LARGE), untouched},
    {"check: w 32, d -1", {"5", 32, -1, IFMCALL_CHECK_RANGE}, {}, code(ZIFMCMA_D_TOO_SMALL), untouched},
    {"check: w 32, d 32", {"5", 32, 32, IFMCALL_CHECK_RANGE}, {}, code(ZIFMCMA_D_TOO_LARGE), untouched},
    {"check: w 32, d 31 passes", {"5.", 32, 31, IFMCALL_CHECK_RANGE}, {"5."}, ok, value(5)},
    {"check: w 1, d 0 passes", {"7", 1, 0, IFMCALL_CHECK_RANGE}, {"7"}, ok, value(7)},
    {"check passes, field empty", {"", 1, 0, IFMCALL_CHECK_RANGE}, {}, ok, missing},
    {"flags other than bit 0 ask no check", {"5", 0, 99, 0xFE}, {}, ok, missing},
    // what the runtime's reader makes of the rest
    {"1-2 reads as 12 on the second call", {"1-2"}, {"1-2", "12"}, ok, value(12)},
    {"+-5 reads as +5 on the second call", {"+-5"}, {"+-5", "+5"}, ok, value(5)},
    {"-+5", {"-+5"}, {"+5"}, ok, value(-5)},
    {"an exponent fails twice", {"1e3"}, {"1e3", "1e3"}, reader_failed, any},
    {"a negative exponent fails twice", {"(2.5e-1)"}, {"2.5e-1", "2.5e1"}, reader_failed, any},
    {"letters fail twice", {"abc"}, {"abc", "abc"}, reader_failed, any},
    {"two points fail twice", {"-1.2.3-"}, {"1.2.3-", "1.2.3"}, reader_failed, any},
};

TEST_P(Zifmcma, WithTheRuntimesWzifmn)
{
    for (const Case &c : runtime_cases) {
        SCOPED_TRACE(std::string("«") + c.name + "»");
        run_case(read(c.field), c);
    }
}

// ---------------------------------------------------------------------------------------------
// With a scripted reader: the second call and the failure paths, exactly.

struct ScriptedCase {
    const char *name;
    Field field;
    std::vector<Step> script;
    std::vector<std::string> reached;
    Status status;
    Result result;
};

const ScriptedCase scripted_cases[] = {
    {"fails, then reads the text without -", {"5-"}, {{0x1234}, {0, bits(7.0)}}, {"5-", "5"}, ok, value(7)},
    {"negative: fails, then reads", {"-5-"}, {{0x1234}, {0, bits(7.0)}}, {"5-", "5"}, ok, value(-7)},
    {"every - goes for the second call", {"-1-2-3"}, {{1}, {0, bits(1.0)}}, {"1-2-3", "123"}, ok, value(-1)},
    {"second call also when nothing was deleted", {"abc"}, {{0x10}, {0x20}}, {"abc", "abc"}, code(0x20), missing},
    {"fails twice: the second status, what it stored, no negation", {"-5-"},
     {{0x111, bits(1.0)}, {0x222, bits(99.0)}}, {"5-", "5"}, code(0x222), value(99)},
    {"fails twice storing nothing: the missing value stands", {"(1-2)"}, {{5}, {6}}, {"1-2", "12"}, code(6), missing},
    {"a status like zifmcma's own passes on", {"x"}, {{1}, {ZIFMCMA_SIGN_ONLY}}, {"x", "x"},
     code(ZIFMCMA_SIGN_ONLY), missing},
    {"status 1 passes on", {"x"}, {{1}, {1}}, {"x", "x"}, code(1), missing},
    {"a first success makes no second call", {"5-"}, {{0, bits(5.0)}}, {"5-"}, ok, value(5)},
    {"success storing nothing: a negative amount keeps the missing value", {"-5"}, {{0}}, {"5"}, ok, missing},
    {"a positive NaN for a negative amount stays", {"(5"}, {{0, 0x7FF8000000000001ull}}, {"5"}, ok,
     {Result::Bits, 0x7FF8000000000001ull}},
    {"the host's missing value for a negative amount stays", {"-5"}, {{0, monrd::kHostMissingBits}}, {"5"}, ok,
     host_missing},
    {"-0 for a negative amount becomes +0", {"-5"}, {{0, bits(-0.0)}}, {"5"}, ok, value(0.0)},
    {"+0 for a negative amount stays +0", {"(5)"}, {{0, bits(0.0)}}, {"5"}, ok, value(0.0)},
    {"-0 for a positive amount stays -0", {"5"}, {{0, bits(-0.0)}}, {"5"}, ok, value(-0.0)},
    {"a negative number for a negative amount turns positive", {"-5"}, {{0, bits(-2.5)}}, {"5"}, ok, value(2.5)},
    {"infinity is negated", {"-5"}, {{0, bits(INFINITY)}}, {"5"}, ok, value(-INFINITY)},
    {"the 32nd byte is the last", {k32Blanks.substr(1) + "5-"}, {{0, bits(5.0)}}, {"5"}, ok, value(5)},
};

TEST_P(Zifmcma, WithAScriptedReader)
{
    for (const ScriptedCase &c : scripted_cases) {
        SCOPED_TRACE(std::string("«") + c.name + "»");
        script(c.script);
        run_case(read(c.field), {c.name, c.field, c.reached, c.status, c.result});
        EXPECT_EQ(g_step, g_script.size()) << "the script was not used up";
    }
}

INSTANTIATE_TEST_SUITE_P(text, Zifmcma, ::testing::Values("monrdloc", "monrdint"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

}  // namespace

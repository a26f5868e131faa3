// wzifmn, the host's standard numeric reader: its forms, the implied decimals, rounding and the
// host's missing value. Expected values are what std::from_chars gives for a reference text,
// compared bit for bit.
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <ostream>
#include <cmath>
#include <cstring>
#include <string>

#include "gcb_bytes.h"
#include "host/host_block.h"

namespace {

using monrd::kHostMissingBits;
using monrd::test::bits_of;

constexpr double kUntouched = -12345.678;
constexpr const char *kMissing = "missing";
constexpr const char *kFails = "fails";

constexpr int kWhole = INT_MIN;  // w: the text's length

struct Case {
    std::string text;
    int w;
    int d;
    const char *expected;  // reference text for from_chars, kMissing, or kFails
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << "«" << c.text << "» w=" << (c.w == kWhole ? "whole" : std::to_string(c.w)) << " d=" << c.d;
}

double reference(const char *text)
{
    double value = 0;
    auto [stop, ec] = std::from_chars(text, text + std::strlen(text), value);
    EXPECT_EQ(ec, std::errc{}) << text;
    EXPECT_EQ(*stop, '\0') << text;
    return value;
}

const Case kCases[] = {
    // plain numbers and signs
    {"0", kWhole, 0, "0"},
    {"42", kWhole, 0, "42"},
    {"+42", kWhole, 0, "42"},
    {"-42", kWhole, 0, "-42"},
    {"-0", kWhole, 0, "-0"},
    {"1.5", kWhole, 0, "1.5"},
    {"-1.5", kWhole, 0, "-1.5"},
    {"5.", kWhole, 0, "5"},
    {".5", kWhole, 0, "0.5"},
    {"-.5", kWhole, 0, "-0.5"},
    {"00012.3400", kWhole, 0, "12.34"},
    {"0.000", kWhole, 0, "0"},
    // blanks around the number do not count
    {"  42", kWhole, 0, "42"},
    {"42  ", kWhole, 0, "42"},
    {"  -1.25  ", kWhole, 0, "-1.25"},
    // implied decimals: only without a point, and exactly
    {"123", kWhole, 2, "1.23"},
    {"3", kWhole, 1, "0.3"},  // not 3 * 0.1
    {"5", kWhole, 3, "0.005"},
    {"-123", kWhole, 2, "-1.23"},
    {"1.5", kWhole, 2, "1.5"},
    {"150.", kWhole, 2, "150"},
    {"123", kWhole, 0, "123"},
    {"123", kWhole, -1, "123"},
    {"100", kWhole, 2, "1"},
    {"7", kWhole, 30, "7e-30"},
    // correctly rounded, many digits
    {"9007199254740993", kWhole, 0, "9007199254740993"},
    {"0.1000000000000000055511151231257827", kWhole, 0, "0.1000000000000000055511151231257827"},
    {"123456789012345678901234567890", kWhole, 0, "123456789012345678901234567890"},
    {"1" + std::string(80, '0'), kWhole, 0, "1e80"},  // zeros beyond the digit limit are free
    {std::string(100, '0') + "7", kWhole, 0, "7"},
    {"0." + std::string(100, '0') + "7", kWhole, 0, "7e-101"},
    // w shorter than the text: the rest is not looked at
    {"12345", 3, 0, "123"},
    {"12 x", 2, 0, "12"},
    {"1.5-", 3, 0, "1.5"},
    // no number: the host's missing value, status 0
    {" ", kWhole, 0, kMissing},
    {"      ", kWhole, 0, kMissing},
    {".", kWhole, 0, kMissing},
    {"  .  ", kWhole, 0, kMissing},
    {".", kWhole, 2, kMissing},
    // anything else fails and stores nothing
    {"5-", kWhole, 0, kFails},
    {"1 2", kWhole, 0, kFails},
    {"$5", kWhole, 0, kFails},
    {"", kWhole, 0, kFails},
    {"5", 0, 0, kFails},
    {"5", -3, 0, kFails},
    {"+", kWhole, 0, kFails},
    {"-", kWhole, 0, kFails},
    {"+-5", kWhole, 0, kFails},
    {"- 5", kWhole, 0, kFails},
    {"-.", kWhole, 0, kFails},
    {"1..2", kWhole, 0, kFails},
    {"1.2.3", kWhole, 0, kFails},
    {"1,234", kWhole, 0, kFails},
    {"1e", kWhole, 0, kFails},
    {"1e+", kWhole, 0, kFails},
    {"e5", kWhole, 0, kFails},
    {".e5", kWhole, 0, kFails},
    {"1e5.0", kWhole, 0, kFails},
    {"1e 5", kWhole, 0, kFails},
    {"\t5", kWhole, 0, kFails},
    {"0x10", kWhole, 0, kFails},
    {"inf", kWhole, 0, kFails},
    {"nan", kWhole, 0, kFails},
    {"1" + std::string(400, '0'), kWhole, 0, kFails},  // beyond the largest double
    // no exponent form, whatever its sign or case: no monetary field carries one
    {"1e3", kWhole, 0, kFails},
    {"1E3", kWhole, 0, kFails},
    {"1E+3", kWhole, 0, kFails},
    {"1e-2", kWhole, 0, kFails},
    {"-2.5E-03", kWhole, 0, kFails},
    {"5.e2", kWhole, 0, kFails},
    {"0e999999999999999999", kWhole, 0, kFails},
    {"1e-400", kWhole, 0, kFails},
    {"12e1", kWhole, 2, kFails},
    {"1e400", kWhole, 0, kFails},
    {std::string(70, '7'), kWhole, 0, kFails},  // more significant digits than the reader takes
};

class runtime_numeric : public ::testing::TestWithParam<Case> {};

TEST_P(runtime_numeric, ReadsAsSpecified)
{
    const Case &c = GetParam();
    int w = c.w == kWhole ? static_cast<int>(c.text.size()) : c.w;
    double out = kUntouched;
    std::int32_t status = monrd::read_standard_numeric(c.text.data(), w, c.d, &out);
    std::string where = "«" + c.text + "» w=" + std::to_string(w) + " d=" + std::to_string(c.d);
    if (c.expected == kFails) {
        EXPECT_NE(status, 0) << where;
        EXPECT_EQ(bits_of(out), bits_of(kUntouched)) << where << ": stored something";
    } else if (c.expected == kMissing) {
        EXPECT_EQ(status, 0) << where;
        EXPECT_EQ(bits_of(out), kHostMissingBits) << where;
    } else {
        EXPECT_EQ(status, 0) << where;
        double expected = reference(c.expected);
        EXPECT_EQ(bits_of(out), bits_of(expected)) << where << ": " << out << " for " << c.expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, runtime_numeric, ::testing::ValuesIn(kCases));

TEST(runtime_numeric_scaling, IsOneRoundingNotAMultiplication)
{
    // The reason for scaling in the exponent: 3 * 0.1 is not 0.3.
    double out = 0;
    ASSERT_EQ(monrd::read_standard_numeric("3", 1, 1, &out), 0);
    EXPECT_EQ(bits_of(out), bits_of(0.3));
    EXPECT_NE(bits_of(out), bits_of(3 * 0.1));
}

TEST(runtime_numeric_scaling, MatchesThePointedTextForManyFields)
{
    // every amount of cents up to 100000 reads as the text with the point written out
    for (int cents = 0; cents <= 100000; ++cents) {
        std::string digits = std::to_string(cents);
        std::string pointed = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                              std::to_string(cents % 10);
        double scaled = 0, written = 0;
        ASSERT_EQ(monrd::read_standard_numeric(digits.data(), static_cast<int>(digits.size()), 2, &scaled), 0);
        ASSERT_EQ(monrd::read_standard_numeric(pointed.data(), static_cast<int>(pointed.size()), 2, &written), 0);
        ASSERT_EQ(bits_of(scaled), bits_of(written)) << digits << " vs " << pointed;
        ASSERT_EQ(bits_of(written), bits_of(reference(pointed.c_str()))) << pointed;
    }
}

TEST(runtime_numeric_bounds, ReadsOnlyTheFirstWBytes)
{
    // A field that is not terminated, followed by bytes that would spoil it.
    const char field[] = {'1', '2', '.', '5', 'X', 'X'};
    double out = 0;
    EXPECT_EQ(monrd::read_standard_numeric(field, 4, 0, &out), 0);
    EXPECT_EQ(out, 12.5);
}

TEST(runtime_numeric_bounds, AVeryWideFieldOfBlanksIsMissing)
{
    std::string wide(1 << 20, ' ');
    wide[wide.size() / 2] = '7';
    double out = 0;
    EXPECT_EQ(monrd::read_standard_numeric(wide.data(), static_cast<int>(wide.size()), 0, &out), 0);
    EXPECT_EQ(out, 7.0);
}

TEST(runtime_numeric_bounds, NullPointersFail)
{
    double out = kUntouched;
    EXPECT_NE(monrd::read_standard_numeric(nullptr, 3, 0, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("123", 3, 0, nullptr), 0);
    EXPECT_EQ(bits_of(out), bits_of(kUntouched));
}

// The same reader as the modules reach it: slot 0/305 with an ifmcall.
TEST(runtime_numeric_service, ReadsThroughTheRecord)
{
    monrd::HostBlock host;
    double result = kUntouched;
    ifmcall call{};
    call.w = 3;
    call.d = 2;
    call.text = "12345";
    call.textlen = 5;
    call.result = &result;
    EXPECT_EQ(monrd::test::wzifmn_of(host)(&call), 0);
    EXPECT_EQ(bits_of(result), bits_of(1.23));
    // the record is the host's: the reader changes none of its fields
    EXPECT_EQ(call.w, 3);
    EXPECT_EQ(call.d, 2);
    EXPECT_EQ(call.textlen, 5);
    EXPECT_EQ(call.resultlen, 0);

    result = kUntouched;
    call.text = "5-";
    call.w = 2;
    EXPECT_NE(monrd::test::wzifmn_of(host)(&call), 0);
    EXPECT_EQ(bits_of(result), bits_of(kUntouched));

    call.text = "   ";
    call.w = 3;
    EXPECT_EQ(monrd::test::wzifmn_of(host)(&call), 0);
    EXPECT_EQ(bits_of(result), kHostMissingBits);
}

TEST(runtime_missing_value, ZfmmissStoresTheHostsMissingValue)
{
    monrd::HostBlock host;
    double result = 1.0;
    ifmcall call{};
    call.result = &result;
    EXPECT_EQ(monrd::test::zfmmiss_of(host)(&call), 0);
    EXPECT_EQ(bits_of(result), kHostMissingBits);
    EXPECT_TRUE(std::isnan(result));
    EXPECT_NE(bits_of(result), UINT64_C(0xFFFFFE0000000000));  // not the modules' own
}

}  // namespace

// monread writes most amounts without to_chars (number_text.h). Whatever path a value takes, the
// text must be the one to_chars gives: the fewest characters that read back, fixed notation
// below 1e16, scientific from there on.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "number_text.h"

namespace {

std::string reference(double value)
{
    char text[monread::kNumberRoom];
    if (std::fabs(value) < monread::kFixedLimit) {
        auto fixed = std::to_chars(text, text + monread::kFixedRoom, value, std::chars_format::fixed);
        if (fixed.ec == std::errc{})
            return std::string(text, fixed.ptr);
    }
    return std::string(
        text, std::to_chars(text, text + monread::kFixedRoom, value, std::chars_format::scientific).ptr);
}

std::string written(double value)
{
    char text[monread::kNumberRoom];
    return std::string(text, monread::write_number(value, text));
}

void expect_as_to_chars(double value)
{
    ASSERT_EQ(written(value), reference(value)) << std::bit_cast<std::uint64_t>(value);
}

TEST(number_text, EdgesAreWrittenAsToChars)
{
    const double kValues[] = {
        0.0, -0.0, 1, -1, 0.5, 0.05, 0.01, 0.001, 9.99, 10, 1234.56, -1234.56, 0.1 + 0.2,
        1.0 / 3, 2.0 / 3, 1e-9, 1.5e-9, 1e-10, 123456789.123456789, 999999999999999.9,
        1e15 - 0.125, 1e15, 1e15 + 0.25, 9007199254740992.0, 9007199254740993.0, 1e16, 1e17,
        1e300, 5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 4503599627370496.5, 0.000123, 7e-4,
        123456.000001, 99999999.99999999,
    };
    for (double v : kValues) {
        expect_as_to_chars(v);
        expect_as_to_chars(-v);
    }
}

TEST(number_text, BeyondAnyAmountTheExponentIsWritten)
{
    struct Case {
        double value;
        const char *text;
    };
    const Case cases[] = {
        {123456789012345678.0, "1.2345678901234568e+17"},  // not its binary digits in full
        {1e16, "1e+16"},
        {-2.5e16, "-2.5e+16"},
        {1e31, "1e+31"},
        {9999999999999998.0, "9999999999999998"},
        {1e-50, "1e-50"},  // too small for 48 characters of fixed notation
    };
    for (const Case &c : cases)
        EXPECT_EQ(written(c.value), c.text);
}

TEST(number_text, AmountsOfEveryPrecisionAreWrittenAsToChars)
{
    // Integers of 10^-k units, k = 0 to 11, with up to 15 digits: the values monread prints most.
    std::mt19937_64 engine(20260118);
    const double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
    for (int i = 0; i < 1000000; ++i) {
        int k = static_cast<int>(engine() % std::size(kScale));
        auto units = static_cast<double>(engine() % (std::uint64_t{1} << (engine() % 50 + 1)));
        double v = units / kScale[k];
        expect_as_to_chars(engine() % 3 == 0 ? -v : v);
    }
}

TEST(number_text, AnyDoubleIsWrittenAsToChars)
{
    std::mt19937_64 engine(11);
    for (int i = 0; i < 1000000; ++i) {
        // every exponent from random bits, and uniform values below the quick path's limit
        expect_as_to_chars(std::bit_cast<double>(engine()));
        expect_as_to_chars(static_cast<double>(engine() >> 11) / 9007199254740992.0 * 1e15);
        expect_as_to_chars(static_cast<double>(engine() >> 11) / 9007199254740992.0);
    }
}

TEST(number_text, NeighboursOfShortDecimalsAreWrittenAsToChars)
{
    // A double next to one that a few places write exactly takes many more places; the quick
    // path must not settle for the short text.
    std::mt19937_64 engine(5);
    for (int i = 0; i < 200000; ++i) {
        double v = static_cast<double>(engine() % 100000000000) / 100;
        expect_as_to_chars(std::nextafter(v, 0.0));
        expect_as_to_chars(std::nextafter(v, 1e300));
    }
}

}  // namespace

TEST(number_text, MinorUnitsAreWrittenWithTheirDecimals)
{
    struct Row {
        std::int64_t units;
        int decimals;
        const char *text;
    } rows[] = {
        {123450, 2, "1234.50"}, {1235, 0, "1235"},   {5, 2, "0.05"},      {0, 2, "0.00"},
        {-5, 2, "-0.05"},       {-123456, 2, "-1234.56"}, {7, 4, "0.0007"}, {10, 1, "1.0"},
        {9007199254740992, 2, "90071992547409.92"},
        {INT64_MIN, 0, "-9223372036854775808"},
        {1, 18, "0.000000000000000001"},
    };
    for (const Row &row : rows) {
        char text[monread::kNumberRoom];
        EXPECT_EQ(std::string(text, monread::write_fixed(row.units, row.decimals, text)), row.text)
            << row.units << " with " << row.decimals;
    }
}

// The numeric reader reads a plain decimal (digits, at most one point, up to 19 digits) with
// one exact division instead of from_chars. Every such read must give the very bits from_chars
// gives for the same number, at the edges of the quick path (2^53, 19 digits, 10^22) and for a
// large sample of amounts.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "host/host_block.h"

namespace {

// What the field means, for from_chars: the implied decimals (only without a point) as an
// exponent, a leading "+" dropped, and a digit on each side of a bare point.
double reference(std::string text, int d)
{
    bool point = text.find('.') != std::string::npos;
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    std::size_t digits_at = !text.empty() && text[0] == '-' ? 1 : 0;
    if (point && text[digits_at] == '.')
        text = text.substr(0, digits_at) + '0' + text.substr(digits_at);
    if (point && text.back() == '.')
        text += "0";
    if (!point && d > 0)
        text += "e-" + std::to_string(d);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(ec, std::errc{}) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

std::uint64_t read_bits(const std::string &text, int d)
{
    double out = 0;
    EXPECT_EQ(monrd::read_standard_numeric(text.data(), static_cast<std::int32_t>(text.size()), d, &out), 0)
        << "«" << text << "» d=" << d;
    return std::bit_cast<std::uint64_t>(out);
}

struct Edge {
    const char *text;
    int d;
};

// Each side of every limit of the quick path.
const Edge kEdges[] = {
    {"9007199254740992", 0},        // 2^53: the largest integer the quick path takes
    {"9007199254740993", 0},        // 2^53 + 1: not exact as a double, from_chars rounds
    {"900719925474099.2", 0},
    {"900719925474099.3", 0},
    {"9007199254740993", 2},
    {"1234567890123456789", 0},     // 19 digits, above 2^53
    {"0000000000000000007", 0},     // 19 digits, a small integer
    {"00000000000000000007", 0},    // 20 digits: the general reader
    {"0.000000000000000007", 0},    // 19 digits after the point
    {"0.0000000000000000007", 0},   // 20
    {"7", 22},                      // 10^22, the largest exact power of ten
    {"7", 23},
    {"7", 31},
    {"1.0000000000000000000001", 0},  // 23 places
    {"12345678901234567.5", 0},     // digits over 2^53 with a point
    {"-0", 0},
    {"-0.00", 2},
    {"0", 5},
    {"+3.", 0},
    {"-.5", 0},
    {"1.5", 3},                     // a point: the decimals do not apply
    {"150", -1},                    // negative decimals do not scale
    {"4503599627370497.5", 0},      // a tie between two doubles, rounded to even
    {"9007199254740991", 0},
    {"-9007199254740992", 0},
    {"0.1", 0},
    {"0.3", 0},
    {"3", 1},
};

TEST(numeric_fast_path, EdgesReadAsFromChars)
{
    for (const Edge &e : kEdges)
        EXPECT_EQ(read_bits(e.text, e.d), std::bit_cast<std::uint64_t>(reference(e.text, e.d)))
            << "«" << e.text << "» d=" << e.d;
}

TEST(numeric_fast_path, ManyPlainDecimalsReadAsFromChars)
{
    // Digit strings of every length the quick path takes and a little beyond, with and without
    // a point anywhere in them, signs, leading zeros, and the decimals a format may give.
    std::mt19937_64 engine(20260118);
    const int kDecimals[] = {-1, 0, 1, 2, 3, 4, 9, 21, 22, 23, 31};
    for (int i = 0; i < 200000; ++i) {
        int length = static_cast<int>(engine() % 22) + 1;
        std::string digits;
        for (int k = 0; k < length; ++k)
            digits += static_cast<char>('0' + engine() % 10);
        std::string zeros(engine() % 4 == 0 ? engine() % 4 : 0, '0');
        std::string text = zeros + digits;
        if (engine() % 3 != 0) {
            std::size_t at = engine() % (text.size() + 1);
            text = text.substr(0, at) + '.' + text.substr(at);
        }
        const char *signs[] = {"-", "+", "", ""};
        text = signs[engine() % 4] + text;
        int d = kDecimals[engine() % std::size(kDecimals)];
        ASSERT_EQ(read_bits(text, d), std::bit_cast<std::uint64_t>(reference(text, d)))
            << "«" << text << "» d=" << d;
    }
}

TEST(numeric_fast_path, AmountsInCentsReadAsTheirDecimalText)
{
    // What the monetary readers hand over: up to 9,999,999.99 with two places, or as cents
    // with d = 2; both forms give the bits of the decimal text.
    std::mt19937_64 engine(7);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t cents = engine() % 1000000000;
        std::string whole = std::to_string(cents / 100);
        std::string fraction = std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
        std::string pointed = whole + "." + fraction;
        std::uint64_t expected = std::bit_cast<std::uint64_t>(reference(pointed, 0));
        ASSERT_EQ(read_bits(pointed, 2), expected) << pointed;
        ASSERT_EQ(read_bits(std::to_string(cents), 2), expected) << cents;
        ASSERT_EQ(read_bits("-" + pointed, 2), expected ^ (std::uint64_t{1} << 63)) << pointed;
    }
}

TEST(numeric_fast_path, AnythingElseStillGoesToTheGeneralReader)
{
    // Forms the quick path refuses must keep the general reader's answers.
    double out = 0;
    EXPECT_NE(monrd::read_standard_numeric("1.5e2", 5, 0, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("12e1", 4, 2, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("1.2.3", 5, 0, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("1,5", 3, 0, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("+-5", 3, 0, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("-", 1, 0, &out), 0);
    EXPECT_NE(monrd::read_standard_numeric("5-", 2, 0, &out), 0);
}

TEST(numeric_fast_path, AByteThatIsNoDigitIsRefusedAnywhereInAShortField)
{
    // Fields of up to 16 bytes are checked a word at a time: every byte that is neither a digit
    // nor the point (nor a blank at the ends, nor a leading sign) must make the read fail,
    // wherever it stands and whatever its top bit.
    const std::string digits = "12345678901234567";
    for (std::size_t length = 1; length <= digits.size(); ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int byte = 0; byte < 256; ++byte) {
                char c = static_cast<char>(byte);
                if ((c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '+' || c == '-')
                    continue;
                std::string text = digits.substr(0, length);
                text[at] = c;
                double out = 0;
                ASSERT_NE(monrd::read_standard_numeric(text.data(), static_cast<std::int32_t>(length), 0, &out), 0)
                    << "byte " << byte << " at " << at << " of " << length;
            }
        }
    }
}

TEST(numeric_fast_path, ReadsNoBytePastTheField)
{
    // Each field in a buffer of exactly its size: the sanitizer builds catch a read past it.
    for (std::size_t length = 1; length <= 17; ++length) {
        for (std::size_t point = 0; point <= length; ++point) {
            std::string text(length, '7');
            if (point < length)
                text[point] = '.';
            if (text == ".")
                continue;
            auto field = std::make_unique<char[]>(length);
            std::memcpy(field.get(), text.data(), length);
            double out = 0;
            ASSERT_EQ(monrd::read_standard_numeric(field.get(), static_cast<std::int32_t>(length), 0, &out), 0) << text;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(out), std::bit_cast<std::uint64_t>(reference(text, 0))) << text;
        }
    }
}

}  // namespace

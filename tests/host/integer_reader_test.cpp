// wzrlchr: strict decimal text to a 64-bit integer, as the modules convert numeric locale items.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "gcb_bytes.h"

namespace {

// Passes accepted and refused texts to the integer reader, fetched from the host's vector table.
// One table drives a parameterized test of status and stored value; a separate test covers the
// stop position, which may also be null.
constexpr std::int64_t kUntouched = 0x5A5A5A5A;

struct Case {
    std::string text;
    int length;  // -2: the text's length
    bool reads;
    std::int64_t value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Case to describe a failing parameter.
void PrintTo(const Case &c, std::ostream *os) { *os << "«" << c.text << "» length " << c.length; }

// The 64-bit limits are tested from both sides: 9223372036854775807 reads, and one more is
// refused.
const Case kCases[] = {
    {"0", -2, true, 0},
    {"1", -2, true, 1},
    {"127", -2, true, 127},
    {"-1", -2, true, -1},
    {"+5", -2, true, 5},
    {"007", -2, true, 7},
    {"9223372036854775807", -2, true, INT64_MAX},
    {"-9223372036854775808", -2, true, INT64_MIN},
    {"123", 2, true, 12},    // the length, not the NUL, ends the text
    {"42", -1, true, 42},    // a negative length: up to the NUL
    {"9223372036854775808", -2, false, 0},
    {"-9223372036854775809", -2, false, 0},
    {"99999999999999999999999", -2, false, 0},
    {"", -2, false, 0},
    {"", -1, false, 0},
    {"-", -2, false, 0},
    {"+", -2, false, 0},
    {" 1", -2, false, 0},
    {"1 ", -2, false, 0},
    {"1a", -2, false, 0},
    {"1.0", -2, false, 0},
    {"0x10", -2, false, 0},
    {"--1", -2, false, 0},
    {"+-1", -2, false, 0},
    {"-+1", -2, false, 0},
};

class runtime_integer : public ::testing::TestWithParam<Case> {};

TEST_P(runtime_integer, ReadsStrictly)
{
    const Case &c = GetParam();
    monrd::HostBlock host;
    // Only -2 is replaced here; -1 reaches the reader, which then depends on the NUL that c_str()
    // supplies. For "123" with length 2 the reader gets 2 and must give 12.
    int length = c.length == -2 ? static_cast<int>(c.text.size()) : c.length;
    // No row expects this number, so finding it afterwards shows that a refused text stored
    // nothing.
    std::int64_t value = kUntouched;
    std::int32_t position = -7;
    std::int32_t status = monrd::test::wzrlchr_of(host)(c.text.c_str(), length, 0, &position, &value);
    if (c.reads) {
        EXPECT_EQ(status, 0) << "«" << c.text << "»";
        EXPECT_EQ(value, c.value) << "«" << c.text << "»";
    } else {
        EXPECT_NE(status, 0) << "«" << c.text << "»";
        EXPECT_EQ(value, kUntouched) << "«" << c.text << "»: stored something";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, runtime_integer, ::testing::ValuesIn(kCases));

TEST(runtime_integer_position, TellsWhereReadingStopped)
{
    monrd::HostBlock host;
    std::int64_t value = 0;
    std::int32_t position = -7;
    EXPECT_EQ(monrd::test::wzrlchr_of(host)("127", 3, 0, &position, &value), 0);
    EXPECT_EQ(position, 3);
    // The position is set on failure too: the two digits are consumed and reading stops at the x,
    // index 2.
    EXPECT_NE(monrd::test::wzrlchr_of(host)("12x4", 4, 0, &position, &value), 0);
    EXPECT_EQ(position, 2);
    // the modules pass no use for it; a null position is fine
    EXPECT_EQ(monrd::test::wzrlchr_of(host)("5", 1, 0, nullptr, &value), 0);
    EXPECT_EQ(value, 5);
}

}  // namespace

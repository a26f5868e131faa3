// wzrlchr reads one digit at once, up to 18 digits itself and longer texts through from_chars:
// every side of those limits gives the same answers, positions and failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/host_services.h"

namespace {

constexpr std::int64_t kUntouched = 0x5A5A5A5A;

struct Case {
    const char *text;
    bool reads;
    std::int64_t value;
    std::int32_t position;  // where reading stopped
};

const Case kCases[] = {
    {"999999999999999999", true, 999999999999999999, 18},    // 18 digits: read directly
    {"-999999999999999999", true, -999999999999999999, 19},
    {"+999999999999999999", true, 999999999999999999, 19},
    {"000000000000000042", true, 42, 18},
    {"1000000000000000000", true, 1000000000000000000, 19},  // 19: through from_chars
    {"-1000000000000000000", true, -1000000000000000000, 20},
    {"0000000000000000042", true, 42, 19},
    {"12a", false, 0, 2},
    {"-12a", false, 0, 3},
    {"99999999999999999a", false, 0, 17},
    {"999999999999999999a", false, 0, 18},
    {"1-", false, 0, 1},
    // one byte, the sign positions every read converts: a digit is read at once
    {"0", true, 0, 1},
    {"7", true, 7, 1},
    {"-", false, 0, 1},
    {"+", false, 0, 1},
    {"x", false, 0, 0},
    {" ", false, 0, 0},
};

TEST(integer_fast_path, BothSidesOfTheDirectLimit)
{
    for (const Case &c : kCases) {
        std::string text = c.text;
        std::int64_t value = kUntouched;
        std::int32_t position = -7;
        std::int32_t status =
            monrd_host_wzrlchr(text.data(), static_cast<std::int32_t>(text.size()), 0, &position, &value);
        EXPECT_EQ(position, c.position) << "«" << text << "»";
        if (c.reads) {
            EXPECT_EQ(status, 0) << "«" << text << "»";
            EXPECT_EQ(value, c.value) << "«" << text << "»";
        } else {
            EXPECT_NE(status, 0) << "«" << text << "»";
            EXPECT_EQ(value, kUntouched) << "«" << text << "»: stored something";
        }
    }
}

TEST(integer_fast_path, EveryShortIntegerReads)
{
    for (std::int64_t v = -2000; v <= 2000; ++v) {
        std::string text = std::to_string(v);
        std::int64_t value = kUntouched;
        ASSERT_EQ(monrd_host_wzrlchr(text.data(), static_cast<std::int32_t>(text.size()), 0, nullptr, &value), 0)
            << text;
        ASSERT_EQ(value, v);
    }
}

}  // namespace

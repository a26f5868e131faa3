// PENDING: guarded reads (--lenient, --auto) of fields in ISO-8859-15, ISO-8859-1 and CP1252,
// which take these only once a prepared read widens such a field to UTF-8 before the guard looks
// (api/read_modes/single_byte_charsets.h). Until then these tests fail, and ctest expects them to
// (MONRD_SINGLE_BYTE_GUARD_PENDING in tests/CMakeLists.txt). The strict reads of the same bytes,
// which work already, are in monread_test.cpp (SingleByteFieldsReadStrictly).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "api/read_modes/single_byte_charsets.h"
#include "monread_runner.h"

namespace {

using monread_test::Result;

Result run(std::vector<std::string> args)
{
    monread_test::Run how;
    how.args = std::move(args);
    return monread_test::run(how);
}

struct Case {
    const char *locale;
    const char *encoding;
    std::string field;  // in that encoding
};

// «1.234,56 €» and «1 234,56 €» with NBSP grouping, as each charset writes them.
const Case kAmounts[] = {
    {"de_DE.ISO-8859-15", "ISO-8859-15", "1.234,56 \xA4"},  // € is A4
    {"de_DE.ISO-8859-15", "ISO-8859-15", "1\xA0" "234,56 \xA4"},  // NBSP is A0
    {"de_DE.UTF-8", "ISO-8859-15", "1.234,56 \xA4"},  // the locale's texts in another encoding
    {"de_DE.UTF-8", "ISO-8859-15", "1\xA0" "234,56 \xA4"},
    {"de_DE.UTF-8", "ISO-8859-1", "1\xA0" "234,56 EUR"},  // Latin-1 has no euro sign
    {"de_DE.UTF-8", "ISO-8859-1", "1.234,56 EUR"},
    {"de_DE.UTF-8", "CP1252", "1.234,56 \x80"},  // € is 80
    {"de_DE.UTF-8", "CP1252", "1\xA0" "234,56 \x80"},
};

TEST(SingleByteGuard, LenientAndAutomaticReadsTakeSingleByteAmounts)
{
    for (const char *mode : {"--lenient", "--auto"}) {
        for (const Case &c : kAmounts) {
            SCOPED_TRACE(std::string(mode) + " " + c.encoding + " in " + c.locale + ": " + c.field);
            Result r = run({"--locale", c.locale, "--encoding", c.encoding, mode, "NLMNLEUR", c.field});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "1234.56\n");
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST(SingleByteGuard, Cp1252DashesAndApostrophesAreWhatTheySay)
{
    // 96 is an en dash, a minus sign as people type it; 92 a typographic apostrophe, which
    // de_CH groups with.
    Result minus = run({"--locale", "de_DE.UTF-8", "--encoding", "CP1252", "--lenient", "NLMNLEUR",
                        "\x96" "12,50 \x80"});
    EXPECT_EQ(minus.out, "-12.5\n") << minus.err;
    Result swiss = run({"--locale", "de_CH.UTF-8", "--encoding", "CP1252", "--lenient", "NLMNLCHF",
                        "CHF 1\x92" "234.50"});
    EXPECT_EQ(swiss.out, "1234.5\n") << swiss.err;
}

TEST(SingleByteGuard, OtherEncodingsAreRefusedWithTheStrictReadNamed)
{
    // KOI8-R: 9A is its NBSP, a byte the guard cannot place in any of the four charsets it takes.
    const std::string reason = monrd::detail::kUnsupportedCharsetReason;
    ASSERT_NE(reason.find("strict"), std::string::npos);
    for (const char *mode : {"--lenient", "--auto"}) {
        SCOPED_TRACE(mode);
        Result r = run({"--locale", "de_DE.UTF-8", "--encoding", "KOI8-R", mode, "--explain", "NLMNLEUR",
                        "1\x9A" "234,56 EUR"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("  prepared: refused: " + reason + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("  result: refused (" + reason + ")\n"), std::string::npos) << r.out;
    }
}

}  // namespace

/*
 * Checks how the account of one read is turned into a list of steps for showing. Each test goes
 * through explain(), which takes format and locale from the process's shared reader, runs the read
 * and converts its explanation. The tests then look at steps by index, so a stage added or moved
 * in between shifts the numbers they use.
 */
#include "service/explanation_steps.h"

#include <gtest/gtest.h>

#include "build_reader.h"

using namespace monrd::service;

namespace {

struct Explained {
    std::vector<ExplanationStep> steps;
    std::string stages() const
    {
        std::string s;
        for (const auto &step : steps)
            s += (s.empty() ? "" : ",") + std::string(step.stage);
        return s;
    }
    const ExplanationStep &last() const { return steps.back(); }
};

// Only the mode is chosen by the caller; the other read options keep their defaults.
Explained explain(std::string_view field, const char *format, const char *locale, monrd::Mode mode)
{
    ProcessReader &r = monrd::test::build_reader();
    monrd::ReadOptions options;
    options.mode = mode;
    const monrd::InputFormat &f = r.input_format(format);
    const monrd::Locale &l = r.locale(locale);
    return {explanation_steps(r.runtime().explain(f, field, l, options), f, l, r.runtime().encoding())};
}

TEST(ExplanationSteps, AStrictReadInTheOrderItHappened)
{
    Explained e = explain("12 EUR", "NLMNIEUR", "de_DE.UTF-8", monrd::Mode::strict);
    // Six convention steps take indexes 2 to 7, which puts the symbol at 8, the numeric reader at
    // 9 and the result at 10.
    EXPECT_EQ(e.stages(), "field,input format,convention,convention,convention,convention,convention,"
                          "convention,symbol,numeric reader,result");
    EXPECT_EQ(e.steps[0].item, "6 bytes");
    EXPECT_EQ(e.steps[0].content, "12 EUR");
    EXPECT_TRUE(e.steps[0].content_is_bytes);
    EXPECT_EQ(e.steps[1].item, "NLMNIEUR (w 6, d 2), locale de_DE.UTF-8, encoding UTF-8");
    EXPECT_EQ(e.steps[2].item, "157 mon_decimal_point");
    EXPECT_EQ(e.steps[2].content, ",");
    EXPECT_EQ(e.steps[8].item, "stripped");
    EXPECT_EQ(e.steps[9].item, "w 2, d 0, stored 12");
    EXPECT_EQ(e.last().item, "a number");
    EXPECT_EQ(e.last().content, "12");
    EXPECT_FALSE(e.last().content_is_bytes);
}

TEST(ExplanationSteps, AGuardedReadSaysItsModeAndWhatItPreparedOrRefused)
{
    Explained passed = explain("1.234,56 €", "NLMNLEUR", "de_DE.UTF-8", monrd::Mode::lenient);
    // Steps 2 and 3 are read by index below, so a shorter list must end the test here.
    ASSERT_GE(passed.steps.size(), 4u);
    EXPECT_EQ(passed.steps[2].stage, "mode");
    EXPECT_EQ(passed.steps[2].item, "lenient: the text prepared in the locale's conventions");
    EXPECT_EQ(passed.steps[3].stage, "prepared");
    EXPECT_EQ(passed.steps[3].item, "the text read");
    EXPECT_EQ(passed.last().content, "1234.56");
    // Unlike the strict read above, a guarded one lists no symbol step, even though the field has
    // a euro sign.
    EXPECT_EQ(passed.stages().find("symbol"), std::string::npos);

    // The same amount with the marks swapped: in de_DE the comma is the decimal mark, so a point
    // after it does not fit and the text is refused.
    Explained refused = explain("1,234.56 €", "NLMNLEUR", "de_DE.UTF-8", monrd::Mode::lenient);
    EXPECT_EQ(refused.steps[3].item.rfind("refused: ", 0), 0u) << refused.steps[3].item;
    EXPECT_EQ(refused.last().item.rfind("refused (", 0), 0u) << refused.last().item;
}

TEST(ExplanationSteps, AnEmptyFieldAndACutOne)
{
    Explained empty = explain("", "NLMNLEUR", "de_DE.UTF-8", monrd::Mode::strict);
    EXPECT_EQ(empty.steps[0].item, "0 bytes");
    EXPECT_EQ(empty.last().item, "missing (an empty field)");
    // An empty field is reported as missing, with status 1, rather than as a number or a refusal.
    EXPECT_EQ(empty.last().status, 1);

    Explained cut = explain(std::string(30, '9') + " €", "NLMNLEUR", "de_DE.UTF-8", monrd::Mode::strict);
    EXPECT_EQ(cut.steps[0].item, "the first 32 of 34 bytes (the field is cut)");
    // The kept 32 bytes end with the space (20) at index 30 and the first byte (E2) of the
    // three-byte euro sign at 31.
    EXPECT_EQ(hex_bytes(cut.steps[0].content.substr(30)), "20 E2");
}

}  // namespace

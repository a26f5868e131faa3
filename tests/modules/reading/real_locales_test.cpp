// Amounts formatted by the C library in real locales ("%n" with the local symbol, "%i" with the
// code) read back through the matching input formats of both modules.
#define _GNU_SOURCE 1
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <monetary.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "modules/reading/module_reader.h"

namespace {

using monrd::test::ModuleReader;
using monrd::test::Reading;

struct LocaleCase {
    const char *locale;
    const char *currency;
    bool local_symbol_matches;  // the table's local symbol is the one the locale writes
};

// de_CH writes "CHF" as its local symbol where the table has "SFr.": NLMNLCHF leaves the
// letters in the text and reads such amounts as missing; NLMNICHF reads them.
const LocaleCase kLocales[] = {
    {"en_US.UTF-8", "USD", true},  // "$" where the table has "US$": the "$" is dropped anyway
    {"de_DE.UTF-8", "EUR", true},
    {"fr_FR.UTF-8", "EUR", true},  // U+202F as separator and before the symbol
    {"de_CH.UTF-8", "CHF", false},
    {"ja_JP.UTF-8", "JPY", true},
    {"ar_AE.UTF-8", "AED", true},  // trailing minus
    {"cs_CZ.UTF-8", "CZK", true},
};

const double kValues[] = {0.01, 0.5, 7, 12.34, 999.99, 1234.5, 65432.1, 1234567.89, 9999999.99};

locale_t c_library_locale(const char *name)
{
    std::string path = std::string(MONRD_TEST_LOCALE_DIR) + ":/usr/lib/locale";
    setenv("LOCPATH", path.c_str(), 1);  // the build's locales, for the formatting side only
    locale_t l = newlocale(LC_ALL_MASK, name, nullptr);
    unsetenv("LOCPATH");
    return l;
}

// The value as the format wrote it: rounded to the locale's fraction digits.
double as_formatted(double v, int digits)
{
    char text[64];
    snprintf(text, sizeof text, "%.*f", digits, v);
    return std::strtod(text, nullptr);
}

class RealLocale : public testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        formatting = c_library_locale(GetParam().locale);
        ASSERT_NE(formatting, nullptr) << "locale " << GetParam().locale;
        handle = monrd::open_locale(GetParam().locale);
    }
    void TearDown() override
    {
        if (formatting != nullptr)
            freelocale(formatting);
    }
    void round_trip(const char *module, const char *format, const char *digits_item, bool should_read)
    {
        ModuleReader reader(module);
        int digits = *nl_langinfo_l(std::string(format) == "%n" ? __FRAC_DIGITS : __INT_FRAC_DIGITS, formatting);
        for (double magnitude : kValues) {
            for (double v : {magnitude, -magnitude}) {
                char field[128];
                ASSERT_GT(strfmon_l(field, sizeof field, formatting, format, v), 0);
                SCOPED_TRACE(std::string(format) + " «" + field + "»");
                Reading r = reader.read(GetParam().currency, field, handle, 32, digits);
                EXPECT_EQ(r.status, 0);
                if (should_read)
                    EXPECT_EQ(r.value, as_formatted(v, digits));
                else
                    EXPECT_TRUE(std::isnan(r.value)) << "read " << r.value;
            }
        }
        (void)digits_item;
    }
    locale_t formatting = nullptr;
    uint64_t handle = 0;
};

TEST_P(RealLocale, LocalSymbolFormsReadBack)
{
    round_trip("monrdloc", "%n", "frac_digits", GetParam().local_symbol_matches);
}

TEST_P(RealLocale, InternationalFormsReadBack)
{
    round_trip("monrdint", "%i", "int_frac_digits", true);
}

INSTANTIATE_TEST_SUITE_P(Locales, RealLocale, testing::ValuesIn(kLocales), [](const auto &info) {
    return std::string(info.param.locale).substr(0, 5);
});

}  // namespace

// Amounts as other software writes them, formatted here by ICU for every glibc locale whose
// currency is one of the 40, in the symbol form (read with NLMNL) and the code form (NLMNI).
// A read is exact, refused, or wrong; wrong must never happen, in any mode, under any locale:
//   - every locale's amounts under that locale: lenient and automatic;
//   - every locale's amounts under locales of other conventions: lenient;
//   - strfmon_l's own amounts ("%n", "%i") in every one of those locales.
// Where glibc's decimal point and CLDR's agree, lenient must read 95% exactly and automatic 99%.
#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>
#include <monetary.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "api/read_modes/conventions.h"
#include "monrd/monrd.h"
#include "other_software.h"

namespace {

using monrd::Mode;

monrd::Runtime &runtime()
{
    static monrd::Runtime r;
    return r;
}

using namespace monrd::other_software;

std::vector<CurrencyLocale> currency_locales() { return monrd::other_software::currency_locales(MONRD_TEST_CURRENCY_LOCALES); }

struct Tally {
    std::size_t exact = 0, refused = 0, wrong = 0;
    std::vector<std::string> wrong_examples;
    std::size_t total() const { return exact + refused + wrong; }
    double rate() const { return total() == 0 ? 1 : static_cast<double>(exact) / total(); }
    void add(const monrd::Reading &r, const Written &w, const std::string &where)
    {
        if (r.missing == monrd::Missing::none && r.value == w.value) {
            ++exact;
        } else if (r.missing != monrd::Missing::none) {
            ++refused;
        } else {
            ++wrong;
            if (wrong_examples.size() < 20)
                wrong_examples.push_back(where + " «" + w.text + "» read " + std::to_string(r.value));
        }
    }
};

std::string glibc_point(const monrd::Locale &locale)
{
    monrd::detail::Conventions c;
    return monrd::detail::locale_conventions(locale.handle(), c) ? std::string(c.point) : "";
}

void report(const char *what, const Tally &t)
{
    std::printf("%-44s %6zu amounts: %6.2f%% exact, %5zu refused, %zu wrong\n", what, t.total(),
                100 * t.rate(), t.refused, t.wrong);
    for (const std::string &e : t.wrong_examples)
        std::printf("  wrong: %s\n", e.c_str());
}

TEST(OtherSoftware, IcuAmountsInEveryCurrencyLocale)
{
    Tally lenient_agree, automatic_agree, lenient_disagree, automatic_disagree;
    const std::vector<double> values = amounts();
    monrd::Locale plain = runtime().locale("C");
    std::size_t agreeing = 0, disagreeing = 0;
    for (const CurrencyLocale &cl : currency_locales()) {
        monrd::Locale locale = runtime().locale(cl.source + ".UTF-8");
        bool agrees = true;
        for (auto [prefix, style] : {std::pair{"NLMNL", UNUM_CURRENCY}, std::pair{"NLMNI", UNUM_CURRENCY_ISO}}) {
            IcuFormatter icu(cl.source, cl.code, style);
            ASSERT_TRUE(icu.ok()) << cl.source;
            agrees = icu.point() == glibc_point(locale);
            auto format = runtime().input_format(prefix + cl.code);
            Tally &lenient = agrees ? lenient_agree : lenient_disagree;
            Tally &automatic = agrees ? automatic_agree : automatic_disagree;
            for (double v : values) {
                Written w = icu.write(v);
                std::string where = cl.source + " " + prefix + cl.code;
                lenient.add(runtime().read(format, w.text, locale, {Mode::lenient, false}), w, where + " lenient");
                automatic.add(runtime().read(format, w.text, plain, {Mode::automatic, false}), w, where + " auto");
            }
        }
        (agrees ? agreeing : disagreeing) += 1;
    }
    std::printf("%zu locales whose decimal point agrees with CLDR's, %zu where it does not\n",
                agreeing, disagreeing);
    report("lenient, points agree", lenient_agree);
    report("automatic, points agree", automatic_agree);
    report("lenient, points disagree", lenient_disagree);
    report("automatic, points disagree", automatic_disagree);

    EXPECT_GE(lenient_agree.rate(), 0.999);
    EXPECT_GE(automatic_agree.rate(), 0.99);
    EXPECT_EQ(lenient_agree.wrong, 0u);
    EXPECT_EQ(automatic_agree.wrong, 0u);
    EXPECT_EQ(lenient_disagree.wrong, 0u);
    EXPECT_EQ(automatic_disagree.wrong, 0u);
}

TEST(OtherSoftware, IcuAmountsUnderTheWrongLocale)
{
    // Readers of every convention: point "." or ",", separators of each kind, Indian groups.
    const char *readers[] = {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "de_CH.UTF-8",
                             "en_IN.UTF-8", "ja_JP.UTF-8", "sv_SE.UTF-8", "pt_BR.UTF-8"};
    Tally wrong_locale;
    const std::vector<double> values = amounts();
    for (const CurrencyLocale &cl : currency_locales()) {
        IcuFormatter icu(cl.source, cl.code, UNUM_CURRENCY);
        auto format = runtime().input_format("NLMNL" + cl.code);
        for (const char *reader : readers) {
            if (cl.source + ".UTF-8" == reader)
                continue;
            monrd::Locale locale = runtime().locale(reader);
            for (double v : values) {
                Written w = icu.write(v);
                wrong_locale.add(runtime().read(format, w.text, locale, {Mode::lenient, false}), w,
                                 cl.source + " under " + reader);
            }
        }
    }
    report("lenient, another locale's amounts", wrong_locale);
    EXPECT_EQ(wrong_locale.wrong, 0u);
}

// What the C library writes is what the modules read as it stands; the default read (guarded)
// must read every such amount exactly, and the other modes read it or refuse it, never misread it.
TEST(OtherSoftware, StrfmonAmountsInEveryCurrencyLocale)
{
    std::string path = std::string(MONRD_TEST_LOCALE_DIR) + ":/usr/lib/locale";
    Tally by_default, strict, lenient, automatic;
    monrd::Locale plain = runtime().locale("C");
    for (const CurrencyLocale &cl : currency_locales()) {
        std::string name = cl.source + ".UTF-8";
        setenv("LOCPATH", path.c_str(), 1);
        locale_t formatting = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
        unsetenv("LOCPATH");
        ASSERT_NE(formatting, nullptr) << name;
        monrd::Locale locale = runtime().locale(name);
        for (auto [prefix, spec, item] : {std::tuple{"NLMNL", "%n", __FRAC_DIGITS},
                                          std::tuple{"NLMNI", "%i", __INT_FRAC_DIGITS}}) {
            auto format = runtime().input_format(prefix + cl.code);
            int digits = *nl_langinfo_l(item, formatting);
            for (double v : amounts()) {
                char field[128];
                ASSERT_GT(strfmon_l(field, sizeof field, formatting, spec, v), 0);
                char decimal[64];
                std::snprintf(decimal, sizeof decimal, "%.*f", digits < 0 || digits > 9 ? 2 : digits, v);
                Written w{field, std::strtod(decimal, nullptr)};
                std::string where = name + " " + prefix + cl.code;
                by_default.add(runtime().read(format, w.text, locale), w, where + " by default");
                strict.add(runtime().read(format, w.text, locale, {Mode::strict, false}), w, where + " strict");
                lenient.add(runtime().read(format, w.text, locale, {Mode::lenient, false}), w, where + " lenient");
                automatic.add(runtime().read(format, w.text, plain, {Mode::automatic, false}), w, where + " auto");
            }
        }
        freelocale(formatting);
    }
    report("strfmon_l, by default", by_default);
    report("strfmon_l, strict", strict);
    report("strfmon_l, lenient", lenient);
    report("strfmon_l, automatic", automatic);
    EXPECT_EQ(by_default.exact, by_default.total());
    EXPECT_EQ(lenient.wrong, 0u);
    EXPECT_EQ(automatic.wrong, 0u);
}

}  // namespace


// Values from 0.01 to 9,999,999.99, spread evenly over their nine magnitudes (as many 0.0x as
// millions), about 30% negative, drawn from mt19937_64 with a fixed seed. Only the engine's raw
// output is used, whose sequence the standard fixes, so every machine gets the same corpus.
#include "corpus.h"

#include <langinfo.h>
#include <monetary.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>

#ifndef MONRD_LOCALE_DIR
#error "MONRD_LOCALE_DIR: the build's locale directory must be compiled in"
#endif

namespace monrd::bench {
namespace {

constexpr LocaleSpec kLocales[] = {
    {"en_US.UTF-8", "USD"},
    {"de_DE.UTF-8", "EUR"},
    {"fr_FR.UTF-8", "EUR"},
    {"ar_AE.UTF-8", "AED"},
};

constexpr int kMaxMagnitude = 9;  // cents up to 999,999,999
constexpr int kNegativePercent = 30;

std::int64_t power_of_ten(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

std::string formatted(locale_t locale, const char *format, double value)
{
    char text[128];
    ssize_t n = strfmon_l(text, sizeof text, locale, format, value);
    if (n < 0)
        throw std::runtime_error(std::string("strfmon_l \"") + format + "\" failed");
    return std::string(text, static_cast<std::size_t>(n));
}

std::string plain(double value, int digits)
{
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.*f", digits, value);
    return std::string(text, static_cast<std::size_t>(n));
}

// The amount as a format with that many fraction digits wrote it.
double rounded(double value, int digits) { return std::strtod(plain(value, digits).c_str(), nullptr); }

int digits_item(locale_t locale, nl_item item)
{
    char c = *nl_langinfo_l(item, locale);
    // glibc keeps "unspecified" as -1 (CHAR_MAX in lconv terms); money formats then use 2.
    return c < 0 || c == CHAR_MAX ? 2 : c;
}

std::unique_ptr<LocaleCorpus> make_corpus(const LocaleSpec &spec)
{
    locale_t locale = c_library_locale(spec.name);
    auto corpus = std::make_unique<LocaleCorpus>();
    corpus->name = spec.name;
    corpus->short_name = locale_label(corpus->name);
    corpus->currency = spec.currency;
    corpus->local_digits = digits_item(locale, __FRAC_DIGITS);
    corpus->intl_digits = digits_item(locale, __INT_FRAC_DIGITS);
    corpus->amounts.reserve(kAmountsPerLocale);

    std::mt19937_64 engine(kCorpusSeed);
    for (std::size_t i = 0; i < kAmountsPerLocale; ++i) {
        int magnitude = static_cast<int>(engine() % kMaxMagnitude) + 1;
        std::int64_t low = power_of_ten(magnitude - 1);
        std::int64_t cents = low + static_cast<std::int64_t>(engine() % static_cast<std::uint64_t>(9 * low));
        bool negative = static_cast<int>(engine() % 100) < kNegativePercent;
        double value = static_cast<double>(negative ? -cents : cents) / 100.0;

        Amount a;
        a.local = formatted(locale, "%n", value);
        a.intl = formatted(locale, "%i", value);
        a.plain = plain(value, corpus->local_digits);
        a.local_value = rounded(value, corpus->local_digits);
        a.intl_value = rounded(value, corpus->intl_digits);
        corpus->amounts.push_back(std::move(a));
    }
    freelocale(locale);
    return corpus;
}

}  // namespace

std::span<const LocaleSpec> corpus_locales() { return kLocales; }

void use_build_locales_where_missing()
{
    for (const LocaleSpec &spec : kLocales) {
        locale_t probe = newlocale(LC_ALL_MASK, spec.name, locale_t{});
        if (probe == locale_t{}) {
            // LOCPATH replaces the system's search, so the system's own directory goes last.
            std::string path = std::string(MONRD_LOCALE_DIR) + ":/usr/lib/locale";
            setenv("LOCPATH", path.c_str(), 1);
            return;
        }
        freelocale(probe);
    }
}

locale_t c_library_locale(const std::string &name)
{
    locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), locale_t{});
    if (locale == locale_t{})
        throw std::runtime_error("locale " + name + " is neither installed nor in " MONRD_LOCALE_DIR
                                 " (build the target monrd_locales)");
    return locale;
}

const LocaleCorpus &corpus(std::size_t locale_index)
{
    static std::mutex mutex;
    static std::array<std::unique_ptr<LocaleCorpus>, std::size(kLocales)> made;
    if (locale_index >= made.size())
        throw std::runtime_error("no corpus locale " + std::to_string(locale_index));
    std::lock_guard lock(mutex);
    if (!made[locale_index])
        made[locale_index] = make_corpus(kLocales[locale_index]);
    return *made[locale_index];
}

}  // namespace monrd::bench

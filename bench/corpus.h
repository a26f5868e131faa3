// The amounts every column reads: per locale, the same values written three ways by the C
// library (local symbol "%n", international "%i") and as plain «-1234.56» for the floor.
#pragma once

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace monrd::bench {

// One amount as each column sees it. The expected values are what the formats wrote: the
// amount rounded to the format's fraction digits, as a double and in the smallest unit.
struct Amount {
    std::string local;  // strfmon_l "%n"
    std::string intl;   // strfmon_l "%i"
    std::string plain;  // "%.*f" with the local fraction digits
    double local_value;
    double intl_value;
};

struct LocaleCorpus {
    std::string name;      // glibc name, "de_DE.UTF-8"
    std::string short_name;  // locale_label(name)
    std::string currency;  // the currency the locale writes, "EUR"
    int local_digits;      // frac_digits
    int intl_digits;       // int_frac_digits
    std::vector<Amount> amounts;
};

struct LocaleSpec {
    const char *name;
    const char *currency;
};

// en_US, de_DE, fr_FR (U+202F between digit groups), ar_AE (symbol first, trailing minus).
std::span<const LocaleSpec> corpus_locales();

// "de_DE" for "de_DE.UTF-8": the ICU locale name and the label in benchmark names.
inline std::string locale_label(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

inline constexpr std::size_t kAmountsPerLocale = 100000;
inline constexpr std::uint64_t kCorpusSeed = 20260118;

// The corpus of one locale, made on first use and kept. Throws std::runtime_error naming the
// locale when the C library cannot open it.
const LocaleCorpus &corpus(std::size_t locale_index);

// Where the system lacks one of the corpus locales, points the C library (LOCPATH) at the
// build's compiled ones, for the whole process: the C library, std::locale and our runtime then
// all read the same locale files. Call it first, before any thread starts.
void use_build_locales_where_missing();

// The C library's locale of that name; throws std::runtime_error naming it.
locale_t c_library_locale(const std::string &name);

}  // namespace monrd::bench

// What the property's reference knows of currencies and locales, from sources other than the
// guard itself: the currency list, the alias table (test-visible data), ICU's ISO 4217 minor
// units, and glibc's monetary conventions (nl_langinfo_l) of the locales lenient cases read in
// and of every glibc locale whose currency is one of the list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace monrd::property {

// Group sizes from the decimal point leftwards, as mon_grouping gives them: the last size
// repeats unless the grouping ends in CHAR_MAX. No sizes: the locale does not group.
struct Grouping {
    std::vector<int> sizes;
    bool repeats = true;
    bool operator==(const Grouping &) const = default;
};

struct LocaleFacts {
    std::string name;       // "de_DE.UTF-8"
    std::string currency;   // from int_curr_symbol: "EUR"
    std::string point;      // mon_decimal_point, as glibc writes it
    std::string separator;  // mon_thousands_sep, as glibc writes it ("\u202F" for fr_FR)
    Grouping grouping;
    int frac_digits = 0;
    int int_frac_digits = 0;
};

struct CurrencyFacts {
    std::string code;                // "EUR"
    std::vector<std::string> forms;  // the alias table's, longest first; the code among them
    int iso_digits = 2;              // ucurr_getDefaultFractionDigits
    // Over every glibc locale whose currency this is (all of them opened, or loading fails):
    int glibc_digits = -1;           // the largest frac_digits or int_frac_digits; -1: none
    std::vector<Grouping> glibc_groupings;  // their mon_grouping, each once (none left out)
    std::vector<std::string> glibc_locales;
};

struct Facts {
    std::vector<CurrencyFacts> currencies;  // in currency-list order
    std::vector<LocaleFacts> locales;       // the lenient cases' locales, property_locales.def
    const CurrencyFacts &currency(std::string_view code) const;
    // The characters found in any form of any currency: garbage is drawn from outside them.
    std::u32string form_characters;
};

// Loads the facts once: locale_dir is where the build compiled its locales, currency_locales
// the build's list of every glibc locale of the list's currencies ("de_DE:EUR,fr_FR:EUR,...").
// Throws std::runtime_error when a locale cannot be opened: the reference needs all of them.
const Facts &load_facts(const std::string &locale_dir, const std::string &currency_locales);

// The facts load_facts loaded; load_facts must have been called.
const Facts &facts();

}  // namespace monrd::property

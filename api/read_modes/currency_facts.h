// What the data says of each currency's decimals and digit groups (currency_facts.def): ISO 4217
// minor units and the decimals and groupings glibc's locales write for it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "api/read_modes/conventions.h"

namespace monrd::detail {

struct CurrencyFacts {
    std::string_view code;      // "EUR"
    int minor_units;            // ISO 4217 minor units (ICU's default fraction digits): 2 for EUR, 0 for JPY
    int most_locale_decimals;   // the largest frac_digits or int_frac_digits of any glibc locale whose
                                // int_curr_symbol is this currency (AED: 3 from ar_AE); -1 when none
    std::span<const GroupSizes> groupings;  // every distinct mon_grouping of those locales, each once,
                                // the commonest first; those without grouping left out
};

// The facts of the currency with this three-letter code; null for a code the list lacks.
const CurrencyFacts *currency_facts(std::string_view code) noexcept;

}  // namespace monrd::detail

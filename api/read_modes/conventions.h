// The monetary conventions a lenient read prepares and guards a field in: the locale's decimal
// point, thousands separator and group sizes, and its own currency with the decimals it writes,
// read from the host's locale items. Signs need no convention: a leading or trailing "-" and
// parentheses are negative in every locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace monrd::detail {

// One mon_grouping: group sizes from the decimal point leftwards.
struct GroupSizes {
    std::uint8_t sizes[4] = {};
    std::uint8_t count = 0;  // 0: no grouping
    bool repeats = true;     // the last size repeats (false when mon_grouping ends in CHAR_MAX)
};

struct Conventions {
    std::string_view point;      // mon_decimal_point; empty when the locale has none
    std::string_view separator;  // mon_thousands_sep; empty when the locale has none
    GroupSizes grouping;         // mon_grouping
    std::string_view currency;   // int_curr_symbol without its separator: "EUR"
    int decimals = -1;           // the larger of frac_digits and int_frac_digits; -1: none
};

// The conventions of an open locale handle; false when the host has none for it.
bool locale_conventions(std::uint64_t locale, Conventions &out) noexcept;

// A mon_grouping text ("\3", "\3\2", "" …) as group sizes.
GroupSizes grouping_of(std::string_view grouping) noexcept;

}  // namespace monrd::detail

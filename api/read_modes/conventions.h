// The monetary conventions a lenient read prepares and guards a field in: the locale's decimal
// point, thousands separator and group sizes, read from the host's locale items. Signs need no
// convention: a leading or trailing "-" and parentheses are negative in every locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace monrd::detail {

struct Conventions {
    std::string_view point;      // mon_decimal_point; empty when the locale has none
    std::string_view separator;  // mon_thousands_sep; empty when the locale has none
    // Group sizes from the decimal point leftwards, as mon_grouping gives them; the last one
    // repeats. 0 sizes: no grouping.
    std::uint8_t groups[4] = {};
    std::uint8_t group_count = 0;
    bool last_group_repeats = true;  // false when mon_grouping ends in CHAR_MAX
};

// The conventions of an open locale handle; false when the host has none for it.
bool locale_conventions(std::uint64_t locale, Conventions &out) noexcept;

// Conventions from a mon_grouping text ("\3", "\3\2", "" …) into out's group sizes.
void set_grouping(std::string_view grouping, Conventions &out) noexcept;

}  // namespace monrd::detail

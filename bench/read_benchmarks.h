// The side-by-side read columns, one benchmark per column and locale, named
// "read/<column>/<locale>".
#pragma once

#include <string_view>

namespace monrd::bench {

// Column names, as the summary looks them up.
inline constexpr std::string_view kOursLocal = "monrd_NLMNL";
inline constexpr std::string_view kOursIntl = "monrd_NLMNI";
inline constexpr std::string_view kIcu = "icu_parseCurrency";
inline constexpr std::string_view kMoneyGetLocal = "money_get_local";
inline constexpr std::string_view kMoneyGetIntl = "money_get_intl";
inline constexpr std::string_view kFloor = "from_chars";
// The host calls a read must make and nothing else (required_calls.h), for each form.
inline constexpr std::string_view kCallsLocal = "host_calls_NLMNL";
inline constexpr std::string_view kCallsIntl = "host_calls_NLMNI";

void register_read_benchmarks();

}  // namespace monrd::bench

// The facts of a currency that guarded reads need: its minor units, the decimals and groupings glibc's locales write it with.
#pragma once
#include <span>
#include <string_view>
#include "api/read_modes/conventions.h"
namespace monrd::detail {
struct CurrencyFacts {
    std::string_view code;
    int minor_units;
    int most_locale_decimals;
    std::span<const GroupSizes> groupings;
};
const CurrencyFacts *currency_facts(std::string_view code) noexcept;
}

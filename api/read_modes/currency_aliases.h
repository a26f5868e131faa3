// Every written form of a currency's symbol (currency_aliases.def), longest first.
#pragma once

#include <span>
#include <string_view>

namespace monrd::detail {

// The forms of the currency with this three-letter code; empty for a code the table lacks.
std::span<const std::string_view> currency_aliases(std::string_view code) noexcept;

struct CurrencyAlias {
    std::string_view code;
    std::string_view form;
};

// Every currency's forms, in table order (by code, each currency's longest first).
std::span<const CurrencyAlias> all_currency_aliases() noexcept;

}  // namespace monrd::detail

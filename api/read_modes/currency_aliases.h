// Every written form of a currency's symbol (currency_aliases.def), longest first.
#pragma once

#include <span>
#include <string_view>

namespace monrd::detail {

// The forms of the currency with this three-letter code; empty for a code the table lacks.
std::span<const std::string_view> currency_aliases(std::string_view code) noexcept;

}  // namespace monrd::detail

// The currency list as the tests see it: the codes in item order and the counts that follow from
// them, expanded from the one list so that no test writes a count of its own.
#pragma once

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace monrd::test {

inline constexpr const char *kCurrencyCodes[] = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

// Currencies per module, and input formats in all: each module offers one per currency.
inline constexpr int kCurrencies = static_cast<int>(std::size(kCurrencyCodes));
inline constexpr int kInputFormats = 2 * kCurrencies;

// Item position of a currency code in the list.
inline int currency_position(std::string_view code)
{
    for (int k = 0; k < kCurrencies; k++)
        if (code == kCurrencyCodes[k])
            return k;
    throw std::runtime_error("no currency " + std::string(code));
}

}  // namespace monrd::test

// Which currency the forms found in a field name, by the rules of a read of any currency: the
// one currency every form is written by; where several write them all, the default currency,
// else the locale's own; otherwise no choice, with the reason.
#pragma once

#include <cstddef>
#include <span>

#include "api/read_modes/currency_index.h"

namespace monrd::detail {

struct CurrencyChoice {
    enum class Outcome : unsigned char {
        chosen,          // currency is the field's
        no_form,         // the field writes no currency form and no default is given
        several,         // candidates all write every form found; nothing decides among them
        twins,           // the locale's currency shares every written form with another candidate
        two_currencies,  // forms no one currency writes: found[0] and found[1]
        too_many_forms,  // more forms than an amount has
    };
    enum class By : unsigned char {
        only_currency,     // the one currency that writes the forms found
        default_currency,  // the default, among the candidates
        locale_currency,   // the locale's own, among the candidates
        default_no_form,   // the default, for a field that writes no form
    };
    Outcome outcome = Outcome::no_form;
    By by = By::only_currency;
    int currency = -1;          // chosen: the index's currency
    CurrencySet candidates = 0; // several, twins: who the forms could be
    bool code_only = false;     // chosen: every form found is the currency's code
};

// At most two forms: a currency form before the number and one after it.
inline constexpr std::size_t kMaxAmountForms = 2;

// found: the forms index.find gave (count of them, found holding the first); default_currency
// and locale_currency: indices of the index's currencies, -1 for none.
CurrencyChoice choose_currency(const CurrencyIndex &index, std::span<const FoundForm> found, std::size_t count,
                               int default_currency, int locale_currency) noexcept;

}  // namespace monrd::detail

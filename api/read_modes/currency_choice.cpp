/*
 * Narrows a set of currencies, one bit each, to those that write all the forms found, then settles
 * what remains. A sole survivor wins, then the default, then the locale's currency unless a twin
 * also survived. Each early return leaves currency at -1 except the default taken for a field
 * without forms.
 */
#include "api/read_modes/currency_choice.h"

#include <bit>

namespace monrd::detail {
namespace {

// The sign test comes first because -1 means no currency and a shift by it is undefined.
bool among(int currency, CurrencySet set) { return currency >= 0 && (set >> currency & 1) != 0; }

}  // namespace

CurrencyChoice choose_currency(const CurrencyIndex &index, std::span<const FoundForm> found, std::size_t count,
                               int default_currency, int locale_currency) noexcept
{
    using Outcome = CurrencyChoice::Outcome;
    using By = CurrencyChoice::By;
    CurrencyChoice choice;
    if (count == 0) {
        if (default_currency >= 0) {
            choice.outcome = Outcome::chosen;
            choice.by = By::default_no_form;
            choice.currency = default_currency;
        }
        return choice;
    }
    // Since count may exceed what found holds, this check must precede the loop that indexes it.
    if (count > kMaxAmountForms || count > found.size()) {
        choice.outcome = Outcome::too_many_forms;
        return choice;
    }
    // All bits set is the neutral start for the intersection: forms with masks 0b0110 and 0b0100
    // leave 0b0100, whose lowest set bit gives currency 2.
    CurrencySet writers = ~CurrencySet{0};
    bool code_only = true;
    for (std::size_t k = 0; k < count; ++k) {
        const IndexedForm &form = index.form(found[k].form);
        writers &= form.currencies;
        code_only = code_only && form.code;
    }
    if (writers == 0) {
        choice.outcome = Outcome::two_currencies;
        return choice;
    }
    choice.code_only = code_only;
    choice.candidates = writers;
    if (std::popcount(writers) == 1) {
        choice.outcome = Outcome::chosen;
        choice.currency = std::countr_zero(writers);
    } else if (among(default_currency, writers)) {
        // The default is taken without the twin test applied to the locale's currency below.
        choice.outcome = Outcome::chosen;
        choice.by = By::default_currency;
        choice.currency = default_currency;
    } else if (among(locale_currency, writers)) {
        // A locale writes its currency's forms for its twin too: the amount could be either.
        if ((index.twins(static_cast<std::size_t>(locale_currency)) & writers) != 0) {
            choice.outcome = Outcome::twins;
            return choice;
        }
        choice.outcome = Outcome::chosen;
        choice.by = By::locale_currency;
        choice.currency = locale_currency;
    } else {
        choice.outcome = Outcome::several;
    }
    return choice;
}

}  // namespace monrd::detail

// A first table of the currencies whose facts differ from two decimals grouped in threes.
#include "api/read_modes/currency_facts.h"
namespace monrd::detail {
namespace { const GroupSizes kIndian[] = {{{3, 2}, 2, true}}; }
const CurrencyFacts *currency_facts(std::string_view code) noexcept
{
    static CurrencyFacts two{"", 2, 2, {}}, zero{"", 0, 0, {}}, three{"", 2, 3, {}}, inr{"INR", 2, 2, kIndian};
    if (code == "JPY" || code == "KRW") return &zero;
    if (code == "AED" || code == "EGP" || code == "ILS" || code == "TRY") return &three;
    if (code == "INR") return &inr;
    return &two;
}
}

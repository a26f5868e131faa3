// The property's reference: from the pieces a case was made of (never from the text as the code
// under test would parse it), whether the field has exactly one meaning under the grammar for
// guarded reads (docs/read-modes.md), and which. A case built as a rendering of a value gets that value
// unless a rule of the grammar refuses it (group sizes, decimals, a leading point after a form
// that ends in a letter, ...); a case with a fault put in gets a refusal. Where the answer
// would hang on data the test does not hold, or on a reading of the grammar that is not plain,
// the case is "unsure" and is not checked.
#pragma once

#include <string>
#include <vector>

#include "amount_facts.h"
#include "amount_pieces.h"

namespace monrd::property {

enum class Expect : unsigned char { value, refused, no_number, unsure };
const char *expect_name(Expect expect);

struct Verdict {
    Expect expect = Expect::unsure;
    std::string amount;  // Expect::value: the value as a plain decimal, "-1234.56"
    std::string why;     // what refuses it, or what leaves the reference unsure
};

Verdict judge(const AmountCase &c, const Facts &facts);

// The decimals a fraction may have: up to valid_most is read, from refused_from on is refused;
// between the two the reference is unsure (data it does not hold).
struct DecimalBounds {
    int valid_most = 0;
    int refused_from = 1;
};
DecimalBounds decimal_bounds(const AmountCase &c);

// The group sizes a grouped integer may follow in this case's mode, locale and currency.
std::vector<Grouping> allowed_groupings(const AmountCase &c);

// Automatic reads: whether the currency has decimals (a lone "." or "," before three digits is
// then refused rather than grouping).
bool currency_has_decimals(const AmountCase &c);

}  // namespace monrd::property

// The property itself: a generated case read through the public API in its mode, held against
// the reference's verdict. Every value a guarded read gives must be the reference's; every field
// the reference reads must give exactly that value; every field it refuses must be refused.
#pragma once

#include <locale.h>

#include <map>
#include <string>

#include "amount_pieces.h"
#include "amount_reference.h"
#include "monrd/monrd.h"

namespace monrd::property {

struct Outcome {
    enum class Kind : unsigned char {
        agrees,          // the read gave what the reference says
        wrong_value,     // a value, and not the reference's (or none was due)
        amount_refused,  // the reference reads a value, the read gave none
        not_refused,     // the reference refuses, the read gave another missing value
        unsure,          // the reference is unsure: not checked
    };
    Kind kind = Kind::unsure;
    monrd::Reading reading;
    double expected = 0;  // Expect::value: the reference's value as a double
};
const char *outcome_name(Outcome::Kind kind);

// Reads cases through one runtime; keeps the locales it opened. Not for several threads.
class PropertyReader {
public:
    explicit PropertyReader(const monrd::Runtime &runtime);
    ~PropertyReader();
    PropertyReader(const PropertyReader &) = delete;
    PropertyReader &operator=(const PropertyReader &) = delete;

    Outcome check(const AmountCase &c, const Verdict &verdict);

private:
    const monrd::Runtime &runtime_;
    std::map<std::string, monrd::Locale> locales_;
    locale_t c_locale_;  // the expected value is the "C" locale's strtod of the decimal
};

// The case, its bytes and pieces, the reference's verdict and what was read, for a report.
std::string describe(const AmountCase &c, const Verdict &verdict, const Outcome &outcome);
// A text with the characters that do not show (blanks other than a space, marks) as <U+XXXX>.
std::string visible(std::string_view text);

}  // namespace monrd::property

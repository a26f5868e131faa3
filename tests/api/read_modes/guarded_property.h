// The property itself: a generated case read through the public API in its mode, held against
// the reference's verdict. Every value a guarded read gives must be the reference's; every field
// the reference reads must give exactly that value; every field it refuses must be refused.
#pragma once

#include <locale.h>

#include <map>
#include <string>
#include <vector>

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
    // The same case read with read_any (no default currency; the case's locale in a lenient
    // case, none in an automatic one): it may refuse, and may give only the currency the case's
    // forms name by the rules (the one currency writing them all, else the locale's where it is
    // among them) with the reference's value. wrong_value covers a wrong currency too;
    // amount_refused is no fault here. The currency read is in currency.
    Outcome check_any(const AmountCase &c, const Verdict &verdict, std::string &currency);

private:
    const monrd::Runtime &runtime_;
    std::map<std::string, monrd::Locale> locales_;
    locale_t c_locale_;  // the expected value is the "C" locale's strtod of the decimal
    std::map<std::u32string, std::vector<std::string>> writers_;  // a form, its blanks left out: who writes it
};

// The case, its bytes and pieces, the reference's verdict and what was read, for a report.
std::string describe(const AmountCase &c, const Verdict &verdict, const Outcome &outcome);
// A text with the characters that do not show (blanks other than a space, marks) as <U+XXXX>.
std::string visible(std::string_view text);

}  // namespace monrd::property

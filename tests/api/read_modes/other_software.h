// Amounts as other software writes them, for the tests that read them: the glibc locales whose
// currency is one of the list (the build's MONRD_CURRENCY_LOCALES), amounts as ICU writes them
// in such a locale, and the amounts every such test writes.
#pragma once

#include <unicode/unum.h>

#include <string>
#include <vector>

namespace monrd::other_software {

struct CurrencyLocale {
    std::string source;  // "de_DE"
    std::string code;    // "EUR"
};

// "de_DE:EUR,fr_FR:EUR,...", as the build lists them.
std::vector<CurrencyLocale> currency_locales(const std::string &list);

// One amount as a writer wrote it, and the number it stands for at the writer's digits.
struct Written {
    std::string text;
    double value;
};

class IcuFormatter {
public:
    IcuFormatter(const std::string &locale, const std::string &code, UNumberFormatStyle style);
    ~IcuFormatter();
    IcuFormatter(const IcuFormatter &) = delete;
    IcuFormatter &operator=(const IcuFormatter &) = delete;

    bool ok() const { return ok_; }
    const std::string &point() const { return point_; }
    // The amount rounded to the currency's digits first, so that ICU writes it exactly.
    Written write(double amount) const;

private:
    UNumberFormat *format_ = nullptr;
    int digits_ = 2;
    std::string point_;
    bool ok_ = false;
};

// Round amounts, edge amounts and seeded random ones, negative ones among them.
std::vector<double> amounts();

}  // namespace monrd::other_software

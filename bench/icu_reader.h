// ICU's currency parser as a caller holding UTF-8 bytes uses it: each text becomes a
// UnicodeString inside the read, then parseCurrency.
#pragma once

#include <unicode/curramt.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace monrd::bench {

class IcuReader {
public:
    // locale: an ICU locale name, "de_DE". Lenient, because the C library writes a plain blank
    // where ICU's own data has U+00A0 before "€"; strict parsing refuses every de_DE and fr_FR
    // amount of the corpus.
    explicit IcuReader(const std::string &locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        format_.reset(icu::NumberFormat::createCurrencyInstance(icu::Locale(locale.c_str()), status));
        if (U_FAILURE(status) || !format_)
            throw std::runtime_error("ICU has no currency format for " + locale + ": " +
                                     u_errorName(status));
        format_->setLenient(true);
    }

    // The amount, or a NaN when ICU finds none.
    double read(std::string_view text) const
    {
        icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
            icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
        icu::ParsePosition position(0);
        std::unique_ptr<icu::CurrencyAmount> amount(format_->parseCurrency(unicode, position));
        if (!amount)
            return std::numeric_limits<double>::quiet_NaN();
        UErrorCode status = U_ZERO_ERROR;
        double value = amount->getNumber().getDouble(status);
        return U_SUCCESS(status) ? value : std::numeric_limits<double>::quiet_NaN();
    }

private:
    std::unique_ptr<icu::NumberFormat> format_;
};

}  // namespace monrd::bench

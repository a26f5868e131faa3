/*
 * Produces test amounts as pairs of text and number, so that a reader's result can be compared
 * with == and no tolerance. A parsed list names the locales and currencies, an IcuFormatter is
 * opened for one such pair, and each amount goes through write(). Construction can fail, so ok()
 * must be checked before the text is relied on.
 */
#include "other_software.h"

#include <unicode/ucurr.h>
#include <unicode/ustring.h>

#include <charconv>
#include <cstdint>
#include <random>

namespace monrd::other_software {
namespace {

// A failed conversion, including text over 256 bytes, gives an empty string.
std::string utf8(const UChar *text, int32_t length)
{
    char buffer[256];
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(buffer, sizeof buffer, &written, text, length, &status);
    return std::string(buffer, U_SUCCESS(status) ? static_cast<std::size_t>(written) : 0);
}

}  // namespace

std::vector<CurrencyLocale> currency_locales(const std::string &list)
{
    std::vector<CurrencyLocale> out;
    // An empty list gives no entries, and a trailing comma adds none, because start then equals
    // the size.
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string entry = list.substr(start, end - start);
        std::size_t colon = entry.find(':');
        out.push_back({entry.substr(0, colon), entry.substr(colon + 1)});
        start = end + 1;
    }
    return out;
}

IcuFormatter::IcuFormatter(const std::string &locale, const std::string &code, UNumberFormatStyle style)
{
    // One status runs through every call: ICU functions do nothing once it holds a failure, so the
    // single test at the end covers them all.
    UErrorCode status = U_ZERO_ERROR;
    format_ = unum_open(style, nullptr, 0, locale.c_str(), nullptr, &status);
    UChar ucode[4];
    u_charsToUChars(code.c_str(), ucode, 4);
    unum_setTextAttribute(format_, UNUM_CURRENCY_CODE, ucode, 3, &status);
    digits_ = ucurr_getDefaultFractionDigits(ucode, &status);
    UChar symbol[16];
    int32_t n = unum_getSymbol(format_, UNUM_MONETARY_SEPARATOR_SYMBOL, symbol, 16, &status);
    point_ = utf8(symbol, n);
    ok_ = U_SUCCESS(status);
}

IcuFormatter::~IcuFormatter() { unum_close(format_); }

Written IcuFormatter::write(double amount) const
{
    // Rounding goes through decimal text so that value is the double nearest to the written
    // digits. With no decimals, 12.34 becomes "12" and then 12.
    char decimal[64];
    auto end = std::to_chars(decimal, decimal + sizeof decimal, amount, std::chars_format::fixed, digits_).ptr;
    double value = 0;
    std::from_chars(decimal, end, value);
    UChar out[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = unum_formatDouble(format_, value, out, 128, nullptr, &status);
    return {utf8(out, n), value};
}

std::vector<double> amounts()
{
    std::vector<double> out = {0,      0.5,     1,        7.05,      12.34,     99.99,     100,
                               999.99, 1000,    1234.56,  10000,     12345.67,  100000.01, 1234567.89,
                               -0.99,  -1,      -12.5,    -1234.56,  -1000000,  42.1,      250000};
    // The fixed seed repeats the same amounts on every run, up to 99999999.99, with every third
    // one negative.
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<std::int64_t> cents(1, 9999999999);
    for (int i = 0; i < 40; ++i)
        out.push_back(static_cast<double>(cents(random)) / 100 * (i % 3 == 0 ? -1 : 1));
    return out;
}

}  // namespace monrd::other_software

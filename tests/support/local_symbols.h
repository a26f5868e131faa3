// The symbols a field is written with for each currency, as a person writes them, in UTF-8:
// what the formats must strip, written out here by hand so that a test of the symbol an
// explanation reports does not lean on the code that builds it.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace monrd::test {

struct LocalSymbol {
    const char *code;
    const char *utf8;  // the local symbol
};

inline constexpr LocalSymbol kLocalSymbols[] = {
    {"AED", "د.إ."}, {"AUD", "AU$"}, {"BGN", "лв"},   {"BRL", "R$"},   {"CAD", "CA$"},
    {"CHF", "SFr."}, {"CNY", "RMB"}, {"CZK", "Kč"},   {"DKK", "kr"},   {"EEK", "kr"},
    {"EGP", "ج.م."}, {"EUR", "€"},   {"GBP", "£"},    {"HKD", "HK$"},  {"HRK", "Kn"},
    {"HUF", "Ft"},   {"IDR", "Rp"},  {"ILS", "ש\"ח"}, {"INR", "₨"},    {"JPY", "￥"},
    {"KRW", "₩"},    {"LTL", "Lt"},  {"LVL", "Ls"},   {"MOP", "P"},    {"MXN", "MX$"},
    {"MYR", "R"},    {"NOK", "kr"},  {"NZD", "NZ$"},  {"PLN", "zł"},   {"ROL", "LEI"},
    {"RUB", "руб"},  {"RUR", "р."},  {"SEK", "kr"},   {"SGD", "SG$"},  {"SKK", "Sk"},
    {"THB", "฿"},    {"TRY", "YTL"}, {"TWD", "NT$"},  {"USD", "US$"},  {"ZAR", "R"},
};

// text in encoding, or false when the encoding lacks one of its characters.
inline bool in_encoding(std::string_view utf8, const char *encoding, std::string &out)
{
    iconv_t cd = ::iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in(utf8);
    char buffer[64];
    char *from = in.data();
    std::size_t from_left = in.size();
    char *to = buffer;
    std::size_t to_left = sizeof buffer;
    bool ok = ::iconv(cd, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    if (ok)
        out.assign(buffer, sizeof buffer - to_left);
    return ok;
}

// The symbol a local-symbol format strips in encoding: its bytes there, else the code.
inline std::string stripped_in(const LocalSymbol &symbol, const char *encoding)
{
    std::string bytes;
    return in_encoding(symbol.utf8, encoding, bytes) ? bytes : std::string(symbol.code);
}

}  // namespace monrd::test

// What ICU knows of a currency, for the alias and facts tables' generators and for the tests:
//   icu_currency_text symbols CODE...        every symbol and narrow symbol of each currency
//                                            across ICU's locales, one "CODE<TAB>text" a line
//   icu_currency_text digits CODE...         each currency's ISO 4217 minor units (ICU's default
//                                            fraction digits), one "CODE<TAB>N" a line
//   icu_currency_text format LOCALE CODE V... each value V formatted as a currency amount
// Test and generator tool only: nothing the runtime loads depends on ICU.
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

std::string utf8(const UChar *text, int32_t length)
{
    char buffer[256];
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(buffer, sizeof buffer, &written, text, length, &status);
    return U_SUCCESS(status) ? std::string(buffer, static_cast<std::size_t>(written)) : std::string();
}

int symbols(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i) {
        UChar code[4];
        u_charsToUChars(argv[i], code, 4);
        std::set<std::string> seen;
        int32_t locales = uloc_countAvailable();
        for (int32_t l = -1; l < locales; ++l) {
            const char *locale = l < 0 ? "" : uloc_getAvailable(l);
            for (UCurrNameStyle style : {UCURR_SYMBOL_NAME, UCURR_NARROW_SYMBOL_NAME}) {
                UErrorCode status = U_ZERO_ERROR;
                UBool is_choice = false;
                int32_t length = 0;
                const UChar *name = ucurr_getName(code, locale, style, &is_choice, &length, &status);
                if (U_SUCCESS(status) && length > 0)
                    seen.insert(utf8(name, length));
            }
        }
        for (const std::string &s : seen)
            std::printf("%s\t%s\n", argv[i], s.c_str());
    }
    return 0;
}

int digits(int argc, char **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strlen(argv[i]) != 3) {
            std::fprintf(stderr, "icu_currency_text: %s is not a three-letter code\n", argv[i]);
            return 1;
        }
        UChar code[4];
        u_charsToUChars(argv[i], code, 4);
        UErrorCode status = U_ZERO_ERROR;
        int32_t n = ucurr_getDefaultFractionDigits(code, &status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "icu_currency_text: %s: %s\n", argv[i], u_errorName(status));
            return 1;
        }
        std::printf("%s\t%d\n", argv[i], static_cast<int>(n));
    }
    return 0;
}

int format(const char *locale, const char *code, int argc, char **argv)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *nf = unum_open(UNUM_CURRENCY, nullptr, 0, locale, nullptr, &status);
    UChar ucode[4];
    u_charsToUChars(code, ucode, 4);
    unum_setTextAttribute(nf, UNUM_CURRENCY_CODE, ucode, 3, &status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "icu_currency_text: %s %s: %s\n", locale, code, u_errorName(status));
        return 1;
    }
    for (int i = 0; i < argc; ++i) {
        UChar out[128];
        UErrorCode s = U_ZERO_ERROR;
        int32_t n = unum_formatDouble(nf, std::strtod(argv[i], nullptr), out, 128, nullptr, &s);
        std::printf("%s\n", U_SUCCESS(s) ? utf8(out, n).c_str() : "");
    }
    unum_close(nf);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "symbols") == 0)
        return symbols(argc - 2, argv + 2);
    if (argc >= 3 && std::strcmp(argv[1], "digits") == 0)
        return digits(argc - 2, argv + 2);
    if (argc >= 4 && std::strcmp(argv[1], "format") == 0)
        return format(argv[2], argv[3], argc - 4, argv + 4);
    std::fprintf(stderr, "usage: icu_currency_text symbols CODE... | digits CODE... |\n"
                         "       format LOCALE CODE VALUE...\n");
    return 2;
}

/* The currency convention table: the fifteen POSIX lconv monetary members of 82 currencies,
 * one row each, sorted by code. Characters outside ASCII are written as "<Uxxxx>" escapes, as in
 * POSIX locale sources. Internal to each module: nothing outside reads it. */
#ifndef MONRD_CURRENCY_LCONV_MONETARY_H
#define MONRD_CURRENCY_LCONV_MONETARY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct lconv_row {
    const char *int_curr_symbol;
    const char *currency_symbol;
    const char *mon_decimal_point;
    const char *mon_thousands_sep;
    const char *mon_grouping;
    const char *positive_sign;
    const char *negative_sign;
    int8_t int_frac_digits;
    int8_t frac_digits;
    int8_t p_cs_precedes;
    int8_t p_sep_by_space;
    int8_t n_cs_precedes;
    int8_t n_sep_by_space;
    int8_t p_sign_posn;
    int8_t n_sign_posn;
};

/* Row numbers by code, in table order: LCONV_ROW_AED is 0, LCONV_ROW_ZWD the last. */
enum lconv_row_number {
#define LCONV_ROW(code, ...) LCONV_ROW_##code,
#include "modules/currency/lconv_monetary.def"
#undef LCONV_ROW
    LCONV_MONETARY_ROWS
};

extern const struct lconv_row lconv_monetary[LCONV_MONETARY_ROWS];

/* The row number of a row of this table, or -1 for a row from anywhere else (a caller's own). */
static inline int32_t lconv_row_of(const struct lconv_row *row)
{
    uintptr_t offset = (uintptr_t)row - (uintptr_t)lconv_monetary;
    if (offset >= sizeof lconv_monetary || offset % sizeof(struct lconv_row) != 0)
        return -1;
    return (int32_t)(offset / sizeof(struct lconv_row));
}

#ifdef __cplusplus
}

/* Every code of the table is three letters: a row of it needs no measuring. */
constexpr bool lconv_codes_are_three_letters()
{
    constexpr unsigned lengths[] = {
#define LCONV_ROW(code, ...) sizeof #code - 1,
#include "modules/currency/lconv_monetary.def"
#undef LCONV_ROW
    };
    for (unsigned length : lengths)
        if (length != 3)
            return false;
    return true;
}
static_assert(lconv_codes_are_three_letters(), "a currency code of the table is not three letters");

/* A row's frac_digits as a constant, for records that must be constant data (the item table). */
constexpr int8_t lconv_frac_digits(lconv_row_number row)
{
    constexpr int8_t digits[] = {
#define LCONV_ROW(code, symbol, point, sep, grouping, psign, nsign, int_frac, frac, ...) frac,
#include "modules/currency/lconv_monetary.def"
#undef LCONV_ROW
    };
    return digits[row];
}
#endif

#endif

/* The six monetary conventions of the record's locale that a read uses, asked of the host on
 * every read. A failed query gives the empty text or 0. */
#ifndef MONRD_MONETARY_LOCALE_CONVENTIONS_H
#define MONRD_MONETARY_LOCALE_CONVENTIONS_H

#include <stdint.h>

#include "contract/services.h"

#ifdef __cplusplus
extern "C" {
#endif

struct locale_conventions {
    const char *decimal_point;   /* mon_decimal_point */
    const char *thousands_sep;   /* mon_thousands_sep */
    const char *positive_sign;
    const char *negative_sign;
    uint8_t p_sign_posn;         /* low 8 bits; 0 means parentheses */
    uint8_t n_sign_posn;
};

void ask_locale_conventions(uint64_t locale, struct locale_conventions *out);

#ifdef __cplusplus
}
#endif

#endif

/* The rewrites the normaliser applies to its buffer, in the order it applies them. Each works on
 * the first `length` bytes of a MONETARY_BUFFER-byte buffer and returns the new length. */
#ifndef MONRD_MONETARY_REWRITES_H
#define MONRD_MONETARY_REWRITES_H

#include <stdint.h>

#include "modules/monetary/locale_conventions.h"
#include "modules/monetary/normaliser.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Removes every occurrence of the symbol, searching again from the start after each removal. */
int32_t remove_symbol(char *buffer, int32_t length, struct monetary_symbol symbol);

/* Thousands separators to ",", the decimal point to ".". */
int32_t rewrite_separators(char *buffer, int32_t length, const struct locale_conventions *conventions);

/* The locale's negative or positive notation to one leading "-" or nothing. */
int32_t rewrite_sign(char *buffer, int32_t length, const struct locale_conventions *conventions);

#ifdef __cplusplus
}
#endif

#endif

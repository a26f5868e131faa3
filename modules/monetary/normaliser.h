/* The monetary text normaliser that both reader cores run: it asks the host for the locale's
 * monetary conventions, removes the currency symbol, rewrites separators, decimal point and signs
 * into comma style («-1,234.50») and hands the result to zifmcma. */
#ifndef MONRD_MONETARY_NORMALISER_H
#define MONRD_MONETARY_NORMALISER_H

#include <stdint.h>

#include "modules/currency/lconv_monetary.h"
#include "contract/ifmcall.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MONETARY_FIELD_MAX 32   /* bytes of a field that are read */
#define MONETARY_BUFFER 64      /* the rewrite buffer, and the room for a symbol */

struct monetary_symbol {
    const char *bytes;
    int32_t length;
};

/* A core's symbol step: the symbol to strip for its currency row. It may build the symbol in
 * buffer (MONETARY_BUFFER bytes, private to the call) or point at constant text. */
typedef struct monetary_symbol (*monetary_symbol_step)(const struct lconv_row *row, char *buffer);

/* Reads one field; status 1 for an empty field (the host's missing value), else 0. */
int32_t monetary_normalise(struct ifmcall *call, const struct lconv_row *row, monetary_symbol_step step);

#ifdef __cplusplus
}
#endif

#endif

/* The local symbol of a currency row in the host's encoding: the row's currency_symbol with
 * each "<Uxxxx>" escape transcoded by the host, or the three-letter code when that fails. */
#ifndef MONRD_MONRDLOC_LOCAL_SYMBOL_H
#define MONRD_MONRDLOC_LOCAL_SYMBOL_H

#include "modules/currency/lconv_monetary.h"
#include "modules/monetary/normaliser.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Builds the symbol in buffer (MONETARY_BUFFER bytes). */
struct monetary_symbol local_symbol(const struct lconv_row *row, char *buffer);

#ifdef __cplusplus
}
#endif

#endif

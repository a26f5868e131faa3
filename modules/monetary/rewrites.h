/* The rewrites the normaliser applies to its buffer, in the order it applies them. Each works on
 * the first `length` bytes (at most MONETARY_FIELD_MAX) of a text that has 2 * BYTE_BLOCK
 * bytes of the caller's from its start, which it reads and writes as whole blocks. */
#ifndef MONRD_MONETARY_REWRITES_H
#define MONRD_MONETARY_REWRITES_H

#include <stdint.h>

#include "modules/monetary/locale_conventions.h"
#include "modules/monetary/normaliser.h"
#include "modules/text/byte_blocks.h"

#ifdef __cplusplus
extern "C" {
#endif

/* block holds the text's first BYTE_BLOCK bytes as they stand in memory: each rewrite starts
 * from it rather than loading bytes just stored (a load that spans stores of other sizes waits
 * for them), and remove_symbol brings it up to date. */

/* Removes every occurrence of the symbol, as if searching again from the start after each
 * removal; returns the new length. */
int32_t remove_symbol(char *buffer, int32_t length, struct monetary_symbol symbol, struct byte_block *block);

/* Thousands separators to ",", the decimal point to ".", and the locale's negative or positive
 * notation to one leading "-" or nothing, in one walk over the text. The bytes are rewritten in
 * place but not moved: the text is a "-" when minus is set, then the bytes whose bit is set in
 * keep, in order, `length` of them in all. */
struct rewritten_field {
    struct byte_block block; /* the text's first BYTE_BLOCK bytes as rewritten */
    uint32_t keep;
    int32_t minus;
    int32_t length;
    int32_t has_point; /* a "." is left in the text */
};
struct rewritten_field rewrite_separators_and_sign(char *text, int32_t length,
                                                   const struct locale_conventions *conventions,
                                                   struct byte_block block);

#ifdef __cplusplus
}
#endif

#endif

/* Fixed-length text primitives and the comma-style numeric reader.
 * A fixed-length text is a pointer and a 32-bit signed length, blank (0x20) on the right and not
 * NUL-terminated; where a routine allows it, a negative length means a NUL-terminated text. */
#ifndef MONRD_TEXT_TEXT_H
#define MONRD_TEXT_TEXT_H

#include <stdint.h>

#include "host/ifmcall.h"
#include "host/module_globals.h"

#ifdef __cplusplus
extern "C" {
#endif

MONRD_EXPORT int32_t wzstlen(const char *text);
MONRD_EXPORT int32_t min(int32_t a, int32_t b);
MONRD_EXPORT int32_t wzstpos(const char *text, int32_t length, int32_t character);
MONRD_EXPORT int32_t wzstndx(const char *text, int32_t length, const char *pattern, int32_t pattern_length);
MONRD_EXPORT int32_t wzstdel(char *text, int32_t length, const char *set, int32_t set_length);
MONRD_EXPORT void wzstjls(char *text, int32_t length, int32_t code, int32_t *trimmed_length, int32_t *offset);

/* Reads comma-style text («(1,234.50)», «$ 1,000 %», «-5») through the host's wzifmn. */
MONRD_EXPORT int32_t zifmcma(struct ifmcall *call);

/* zifmcma's own statuses; any other non-zero status is wzifmn's, passed on. */
#define ZIFMCMA_W_TOO_SMALL ((int32_t)0x80002027u)
#define ZIFMCMA_W_TOO_LARGE ((int32_t)0x80002028u)
#define ZIFMCMA_D_TOO_SMALL ((int32_t)0x80002029u)
#define ZIFMCMA_D_TOO_LARGE ((int32_t)0x8000202Au)
#define ZIFMCMA_MISPLACED_PAREN ((int32_t)0x8001D823u)
#define ZIFMCMA_SIGN_ONLY ((int32_t)0x8001D828u)

#define ZIFMCMA_MAX_WIDTH 32
#define ZIFMCMA_MAX_DECIMALS 31

#ifdef __cplusplus
}
#endif

#endif

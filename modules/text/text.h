/* Fixed-length text primitives.
 * A fixed-length text is a pointer and a 32-bit signed length, blank (0x20) on the right and not
 * NUL-terminated; where a routine allows it, a negative length means a NUL-terminated text. */
#ifndef MONRD_MODULES_TEXT_TEXT_H
#define MONRD_MODULES_TEXT_TEXT_H

#include <stdint.h>

#include "modules/binding/module_globals.h"

#ifdef __cplusplus
extern "C" {
#endif

MONRD_EXPORT int32_t wzstlen(const char *text);
MONRD_EXPORT int32_t min(int32_t a, int32_t b);
MONRD_EXPORT int32_t wzstpos(const char *text, int32_t length, int32_t character);
MONRD_EXPORT int32_t wzstndx(const char *text, int32_t length, const char *pattern, int32_t pattern_length);
MONRD_EXPORT int32_t wzstdel(char *text, int32_t length, const char *set, int32_t set_length);
MONRD_EXPORT void wzstjls(char *text, int32_t length, int32_t code, int32_t *trimmed_length, int32_t *offset);

#ifdef __cplusplus
}
#endif

#endif

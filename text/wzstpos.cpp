// wzstpos: the position of the first byte of a fixed-length text equal to a character.
#include <string.h>

#include "text/text.h"

extern "C" {

MONRD_EXPORT int32_t wzstpos(const char *text, int32_t length, int32_t character)
{
    const unsigned char *s = (const unsigned char *)text;
    const unsigned char *hit;

    if (!s || length <= 0) return -1; /* no bytes to look at */
    /* only the low 8 bits count: 0x128 looks for "(" */
    hit = (const unsigned char *)memchr(s, (unsigned char)character, (size_t)length);
    if (!hit) return -1; /* not found */
    return (int32_t)(hit - s);
}

}  // extern "C"

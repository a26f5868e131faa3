// wzstpos: the position of the first byte of a fixed-length text equal to a character.
#include <string.h>

#include "modules/text/text.h"

#define WZSTPOS_SHORT 64

extern "C" {

MONRD_EXPORT int32_t wzstpos(const char *text, int32_t length, int32_t character)
{
    const unsigned char *s = (const unsigned char *)text;
    const unsigned char *hit;

    if (!s || length <= 0) return -1; /* no bytes to look at */
    /* only the low 8 bits count: 0x128 looks for "(" */
    unsigned char c = (unsigned char)character;
    /* the readers' texts are short: a plain loop beats the call into memchr there */
    if (length <= WZSTPOS_SHORT) {
        for (int32_t i = 0; i < length; i++)
            if (s[i] == c) return i;
        return -1;
    }
    hit = (const unsigned char *)memchr(s, c, (size_t)length);
    if (!hit) return -1; /* not found */
    return (int32_t)(hit - s);
}

}  // extern "C"

// wzstlen: the length of a NUL-terminated text, the measure behind every negative length.
#include "modules/text/text.h"

extern "C" {

MONRD_EXPORT int32_t wzstlen(const char *text)
{
    const unsigned char *s = (const unsigned char *)text;
    int32_t n = 0;

    if (!s) return 0; /* a NULL text measures 0 */
    /* a length is a 32-bit count, so no text measures more than INT32_MAX */
    while (n < INT32_MAX && s[n]) n++;
    return n;
}

}  // extern "C"

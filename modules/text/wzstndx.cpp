// wzstndx: the position of the first occurrence of a pattern in a fixed-length text.
#include "modules/text/text.h"

extern "C" {

MONRD_EXPORT int32_t wzstndx(const char *text, int32_t length, const char *pattern, int32_t pattern_length)
{
    const unsigned char *s = (const unsigned char *)text;
    const unsigned char *p = (const unsigned char *)pattern;
    int32_t last;

    if (pattern_length == 0) return 0; /* an empty pattern is found at once */
    if (pattern_length < 0) {
        if (!p) return 0; /* a NULL NUL-terminated pattern is empty */
        pattern_length = wzstlen(pattern);
        if (pattern_length == 0) return 0; /* "" is empty too */
    }
    if (length == 0) return -1; /* nothing to search */
    if (length < pattern_length) return -1; /* no start leaves room; a negative length too */

    last = length - pattern_length;
    for (int32_t i = 0; i <= last; i++) {
        if (s[i] != p[0]) continue;
        int32_t k = 1;
        while (k < pattern_length && s[i + k] == p[k]) k++;
        if (k == pattern_length) return i; /* every byte matched */
    }
    return -1;
}

}  // extern "C"

// wzstdel: delete every byte of a set from a text, in place. A fixed field keeps its length,
// blank on the right; a NUL-terminated text (negative length) gets a new NUL.
#include <string.h>

#include "modules/text/text.h"

/* Tails up to this long are filled 16 blanks at a time; the readers' fields are at most 32
 * bytes (64 in the normaliser), so this is the common path, and a call into memset would cost
 * more than the stores themselves. */
#define WZSTDEL_SHORT_TAIL 96

static const unsigned char blanks16[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

static void fill_blanks(unsigned char *p, int32_t n)
{
    if (n > WZSTDEL_SHORT_TAIL) {
        memset(p, ' ', (size_t)n);
        return; /* one bulk fill for a long tail */
    }
    for (; n >= 16; n -= 16, p += 16) memcpy(p, blanks16, 16);
    for (; n > 0; n--) *p++ = ' ';
}

extern "C" {

MONRD_EXPORT int32_t wzstdel(char *text, int32_t length, const char *set, int32_t set_length)
{
    unsigned char *s = (unsigned char *)text;
    const unsigned char *t = (const unsigned char *)set;
    int nul_mode = 0;
    uint64_t in_set[4] = {0, 0, 0, 0}; /* one bit per byte value */
    int32_t kept = 0;

    if (length < 0) {
        nul_mode = 1;
        length = wzstlen(text);
    }
    if (length == 0) return 0; /* nothing to delete, nothing written */
    if (set_length < 0) set_length = wzstlen(set);
    if (set_length == 0) {
        if (nul_mode) s[length] = 0; /* the NUL that already stands there */
        return length; /* an empty set deletes nothing */
    }

    if (set_length == 1) {
        /* one byte to delete, as the readers' sign rules ask: no table needed */
        for (int32_t i = 0; i < length; i++)
            if (s[i] != t[0]) s[kept++] = s[i];
    } else {
        for (int32_t i = 0; i < set_length; i++) in_set[t[i] >> 6] |= UINT64_C(1) << (t[i] & 63);
        for (int32_t i = 0; i < length; i++) {
            unsigned char c = s[i];
            if (in_set[c >> 6] & (UINT64_C(1) << (c & 63))) continue;
            s[kept++] = c;
        }
    }

    if (nul_mode)
        s[kept] = 0;
    else
        fill_blanks(s + kept, length - kept);
    return kept;
}

}  // extern "C"

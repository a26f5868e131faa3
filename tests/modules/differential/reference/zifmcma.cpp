// zifmcma: the comma-style numeric reader that ends every monetary read. It drops the
// decorations («,», «$», «%», «)», blanks) from a private copy of at most 32 bytes, decides the
// sign, lets the host's wzifmn convert the rest and negates where the text asked for it.
// The caller's text is never written; its record's text and w are borrowed only while wzifmn
// runs.
#include <math.h>
#include <string.h>

#include "contract/services.h"
#include "modules/comma_reader/zifmcma.h"
#include "modules/text/text.h"

/* Dropped wherever they stand; a ")" never makes an amount negative, only a leading "(". */
static const char ignored[] = ",$%) ";
/* Deleted for the second wzifmn call, so that «5-» can still read as 5. */
static const char signs[] = "-(";

extern "C" {

MONRD_EXPORT int32_t zifmcma(struct ifmcall *call)
{
    unsigned char work[ZIFMCMA_MAX_WIDTH];
    const uint64_t missing = MONRD_MISSING_BITS;
    unsigned char *p;
    const char *saved_text;
    int32_t saved_w, n, negative = 0, status;

    if (call->flags & IFMCALL_CHECK_RANGE) {
        if (call->w <= 0) return ZIFMCMA_W_TOO_SMALL; /* checked before d, stores nothing */
        if (call->w > ZIFMCMA_MAX_WIDTH) return ZIFMCMA_W_TOO_LARGE;
        if (call->d < 0) return ZIFMCMA_D_TOO_SMALL;
        if (call->d > ZIFMCMA_MAX_DECIMALS) return ZIFMCMA_D_TOO_LARGE;
    }

    /* the missing value stands until wzifmn has read a number */
    memcpy(call->result, &missing, sizeof missing);

    n = min(min(call->w, call->textlen), ZIFMCMA_MAX_WIDTH);
    /* a negative w or textlen is read as an empty field: no copy with a negative count */
    if (n <= 0) return 0;
    memcpy(work, call->text, (size_t)n);

    n = wzstdel((char *)work, n, ignored, (int32_t)(sizeof ignored - 1));
    if (n == 0) return 0; /* nothing but ignored characters: the missing value stands */
    /* blanks are gone already, so this only confirms the start and gives the length */
    wzstjls((char *)work, n, 'l', &n, nullptr);

    p = work;
    if (*p == '(' || *p == '-') {
        negative = 1;
        p++;
        n--;
    }
    /* only the first character may be "(" */
    if (wzstpos((const char *)p, n, '(') >= 0) return ZIFMCMA_MISPLACED_PAREN;
    while (n > 0 && *p == '-') {
        p++;
        n--;
    }
    if (n == 0) return ZIFMCMA_SIGN_ONLY; /* signs and nothing to read */

    saved_text = call->text;
    saved_w = call->w;
    call->text = (const char *)p;
    call->w = n;
    status = wzifmn(call);
    if (status != 0) {
        /* a sign that is not in front, as in «5-»: drop every "-" and try once more */
        n = wzstdel((char *)p, n, signs, (int32_t)(sizeof signs - 1));
        call->w = n;
        status = wzifmn(call);
    }
    call->text = saved_text;
    call->w = saved_w;

    if (status == 0 && negative) {
        double value;
        memcpy(&value, call->result, sizeof value);
        if (!isnan(value)) {
            /* subtraction from +0.0, not negation: a zero amount stays positive zero */
            value = 0.0 - value;
            memcpy(call->result, &value, sizeof value);
        }
    }
    call->resultlen = (int32_t)sizeof(double);
    return status;
}

}  // extern "C"

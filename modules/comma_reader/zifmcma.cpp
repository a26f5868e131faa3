// zifmcma: the comma-style numeric reader that ends every monetary read. It drops the
// decorations («,», «$», «%», «)», blanks) from a private copy of at most 32 bytes, decides the
// sign, lets the host's wzifmn convert the rest and negates where the text asked for it.
// The caller's text is never written; its record's text and w are borrowed only while wzifmn
// runs.
//
// One walk copies the field, drops the decorations and notes a "(" that is not the first byte
// kept; the text primitives are not called, since each would be its own pass over the field.
#include <math.h>
#include <string.h>

#include "contract/services.h"
#include "modules/comma_reader/zifmcma.h"

namespace {

/* Dropped wherever they stand; a ")" never makes an amount negative, only a leading "(". */
constexpr char ignored[] = ",$%) ";

struct byte_set {
    bool has[256];
};

constexpr byte_set set_of(const char *bytes)
{
    byte_set set = {};
    for (; *bytes != 0; bytes++)
        set.has[static_cast<unsigned char>(*bytes)] = true;
    return set;
}

constexpr byte_set dropped = set_of(ignored);

}  // namespace

extern "C" {

MONRD_EXPORT int32_t zifmcma(struct ifmcall *call)
{
    unsigned char work[ZIFMCMA_MAX_WIDTH];
    const uint64_t missing = MONRD_MISSING_BITS;

    if (call->flags & IFMCALL_CHECK_RANGE) {
        if (call->w <= 0) return ZIFMCMA_W_TOO_SMALL; /* checked before d, stores nothing */
        if (call->w > ZIFMCMA_MAX_WIDTH) return ZIFMCMA_W_TOO_LARGE;
        if (call->d < 0) return ZIFMCMA_D_TOO_SMALL;
        if (call->d > ZIFMCMA_MAX_DECIMALS) return ZIFMCMA_D_TOO_LARGE;
    }

    /* the missing value stands until wzifmn has read a number */
    memcpy(call->result, &missing, sizeof missing);

    int32_t n = call->w < call->textlen ? call->w : call->textlen;
    if (n > ZIFMCMA_MAX_WIDTH) n = ZIFMCMA_MAX_WIDTH;
    /* a negative w or textlen is read as an empty field: nothing is copied */
    if (n <= 0) return 0;

    const unsigned char *text = (const unsigned char *)call->text;
    int32_t kept = 0;
    bool late_paren = false; /* a "(" anywhere but first: only the first may open a negative */
    for (int32_t i = 0; i < n; i++) {
        unsigned char c = text[i];
        if (dropped.has[c]) continue;
        late_paren |= c == '(' && kept > 0;
        work[kept++] = c;
    }
    if (kept == 0) return 0; /* nothing but ignored characters: the missing value stands */

    unsigned char *p = work;
    int32_t negative = *p == '(' || *p == '-';
    p += negative;
    kept -= negative;
    if (late_paren) return ZIFMCMA_MISPLACED_PAREN;
    while (kept > 0 && *p == '-') {
        p++;
        kept--;
    }
    if (kept == 0) return ZIFMCMA_SIGN_ONLY; /* signs and nothing to read */

    const char *saved_text = call->text;
    int32_t saved_w = call->w;
    call->text = (const char *)p;
    call->w = kept;
    int32_t status = wzifmn(call);
    if (status != 0) {
        /* a sign that is not in front, as in «5-»: drop every "-" and try once more (no "("
         * is left after the first byte, or the read would have stopped above) */
        int32_t left = 0;
        for (int32_t i = 0; i < kept; i++)
            if (p[i] != '-') p[left++] = p[i];
        call->w = left;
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

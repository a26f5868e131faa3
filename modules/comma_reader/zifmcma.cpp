// zifmcma: the comma-style numeric reader that ends every monetary read. It drops the
// decorations («,», «$», «%», «)», blanks) from a private copy of at most 32 bytes, decides the
// sign, lets the host's wzifmn convert the rest and negates where the text asked for it.
// The caller's text is never written; its record's text and w are borrowed only while wzifmn
// runs.
//
// The decorations and a "(" that is not the first byte kept are found for the whole field at
// once (byte_blocks.h); the text primitives are not called, each would be its own pass. The
// monetary normaliser hands its field over before moving it, so that the bytes its rewrites
// leave out and the decorations go in one move.
#include <math.h>
#include <string.h>

#include "contract/services.h"
#include "modules/comma_reader/read_comma_style.h"
#include "modules/comma_reader/zifmcma.h"
#include "modules/text/byte_blocks.h"

extern "C" {

// The range check, made before anything is stored; then the missing value, which stands until
// wzifmn has read a number.
static int32_t check_and_clear(struct ifmcall *call)
{
    const uint64_t missing = MONRD_MISSING_BITS;

    if (call->flags & IFMCALL_CHECK_RANGE) {
        if (call->w <= 0) return ZIFMCMA_W_TOO_SMALL; /* checked before d, stores nothing */
        if (call->w > ZIFMCMA_MAX_WIDTH) return ZIFMCMA_W_TOO_LARGE;
        if (call->d < 0) return ZIFMCMA_D_TOO_SMALL;
        if (call->d > ZIFMCMA_MAX_DECIMALS) return ZIFMCMA_D_TOO_LARGE;
    }
    memcpy(call->result, &missing, sizeof missing);
    return 0;
}

// The read of the kept bytes: kept of them at p, at least one, the decorations gone; late_paren
// is set where a "(" was kept after the first byte.
static int32_t read_kept_bytes(struct ifmcall *call, unsigned char *p, int32_t kept, uint32_t late_paren)
{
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
        for (int32_t i = 0; i < kept; i++) {
            p[left] = p[i];
            left += p[i] != '-';
        }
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

/* Dropped wherever they stand; a ")" never makes an amount negative, only a leading "(". */
static const unsigned char decorations[] = {',', '$', '%', ')', ' '};

int32_t read_comma_style(struct ifmcall *call, unsigned char *text, int32_t textlen)
{
    int32_t status = check_and_clear(call);
    if (status != 0) return status;

    int32_t n = call->w < textlen ? call->w : textlen;
    if (n > ZIFMCMA_MAX_WIDTH) n = ZIFMCMA_MAX_WIDTH;
    /* a negative w or textlen is read as an empty field */
    if (n <= 0) return 0;

    struct byte_block block = load_block(text);
    uint32_t field = first_bytes(n);
    uint32_t dropped = bytes_in(block, decorations, sizeof decorations) & field;
    uint32_t keep = field & ~dropped;
    if (keep == 0) return 0; /* nothing but ignored characters: the missing value stands */
    /* only the first byte kept may be "(" */
    uint32_t late_paren = bytes_equal(block, '(') & keep & (keep - 1);
    /* dropped bytes in front need no move: the text starts after them */
    int32_t lead = __builtin_ctz(keep);
    text += lead;
    return read_kept_bytes(call, text, keep_bytes(text, n - lead, keep >> lead), late_paren);
}

// The read in place of a field of more than 16 bytes (wide) or of 16 at most.
__attribute__((always_inline)) static inline int32_t read_field_in_place(struct ifmcall *call, unsigned char *text,
                                                                         int32_t length, struct byte_block block,
                                                                         uint32_t keep, int32_t minus, int wide)
{
    int32_t textlen = call->textlen;
    /* Where w cuts the text short, what it keeps depends on where the bytes stand once moved:
     * the text is moved together first and read as it stands. */
    if (call->w < textlen) {
        if (minus) text[-1] = '-';
        keep_bytes(text, length, keep);
        return read_comma_style(call, text - minus, textlen);
    }
    int32_t status = check_and_clear(call);
    if (status != 0) return status;
    /* w holds the whole text, which is never longer than the field (a "-" stands for a byte
     * that went) */
    if (textlen <= 0) return 0;

    uint32_t kept = keep & ~field_bytes_in(block, decorations, sizeof decorations, wide);
    uint32_t parens = field_bytes_equal(block, '(', wide) & kept;
    /* the "-" is the first byte kept: every "(" kept comes after it */
    if (minus) {
        text[-1] = '-';
        return read_kept_bytes(call, text - 1, 1 + keep_bytes(text, length, kept), parens);
    }
    if (kept == 0) return 0; /* nothing but ignored characters: the missing value stands */
    int32_t lead = __builtin_ctz(kept);
    text += lead;
    return read_kept_bytes(call, text, keep_bytes(text, length - lead, kept >> lead), parens & (kept - 1));
}

int32_t read_comma_style_in_place(struct ifmcall *call, unsigned char *text, int32_t length, struct byte_block block,
                                  uint32_t keep, int32_t minus)
{
    if (length > BYTE_BLOCK / 2)
        return read_field_in_place(call, text, length, block, keep, minus, 1);
    return read_field_in_place(call, text, length, block, keep, minus, 0);
}

MONRD_EXPORT int32_t zifmcma(struct ifmcall *call)
{
    /* A private copy of what may be read: the caller's text is never written, nor read past
     * the bytes it has. */
    unsigned char work[2 * BYTE_BLOCK + BYTE_BLOCK_SLACK] = {};
    int32_t n = call->w < call->textlen ? call->w : call->textlen;
    if (n > ZIFMCMA_MAX_WIDTH) n = ZIFMCMA_MAX_WIDTH;
    if (n > 0 && !(call->flags & IFMCALL_CHECK_RANGE && (call->w > ZIFMCMA_MAX_WIDTH || call->d < 0 ||
                                                          call->d > ZIFMCMA_MAX_DECIMALS)))
        memcpy(work, call->text, (size_t)n);
    return read_comma_style(call, work, call->textlen);
}

}  // extern "C"

// Sign. The negative notation is looked for first: parentheses when n_sign_posn is 0, else the
// negative sign's first byte, deleted wherever it stands. Finding one makes the amount negative,
// written as one leading "-". Otherwise the positive notation is deleted the same way.
#include "modules/differential/reference/rewrites.h"
#include "modules/text/text.h"

extern "C" {

static const char parentheses[] = "()";

// Deletes the sign notation chosen by the sign position and sign text; returns the new length.
static int32_t delete_notation(char *buffer, int32_t length, uint8_t sign_posn, const char *sign)
{
    if (sign_posn == 0)
        return wzstdel(buffer, length, parentheses, 2);
    if (sign[0] != 0)
        return wzstdel(buffer, length, sign, 1);
    return length;
}

int32_t rewrite_sign(char *buffer, int32_t length, const locale_conventions *conventions)
{
    int32_t remaining = delete_notation(buffer, length, conventions->n_sign_posn, conventions->negative_sign);
    if (remaining < length) {
        // One place right, from the last byte down, so no byte is overwritten before it moves.
        for (int32_t i = remaining; i > 0; i--)
            buffer[i] = buffer[i - 1];
        buffer[0] = '-';
        return remaining + 1;
    }
    return delete_notation(buffer, length, conventions->p_sign_posn, conventions->positive_sign);
}

}  // extern "C"

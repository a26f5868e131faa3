/* The local symbols worked out when the module is built: each row's currency_symbol split into
 * its literal bytes and the code points of its "<Uxxxx>" escapes, in order, so that a read
 * copies the bytes and transcodes the code points without reading the escapes again. */
#ifndef MONRD_MONRDLOC_SYMBOL_PLANS_H
#define MONRD_MONRDLOC_SYMBOL_PLANS_H

#include <stdint.h>

#include "modules/currency/lconv_monetary.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SYMBOL_PLAN_ESCAPES 4 /* the most escapes a planned symbol has */
#define SYMBOL_PLAN_BYTES 16  /* the most literal bytes a planned symbol has */

struct symbol_plan {
    /* 0: the symbol is not planned (too long, or a "<U" that is no well-formed escape of the
     * bytes "0" to "9" and "A" to "F"); it is read the long way, escape by escape. */
    uint8_t planned;
    uint8_t escapes;
    uint8_t length;                                /* literal bytes, in all */
    uint8_t before[SYMBOL_PLAN_ESCAPES + 1];       /* literal bytes before each escape; then after the last */
    uint16_t hex_used;                             /* bit k: the digit of value k is written in an escape */
    uint16_t code_points[SYMBOL_PLAN_ESCAPES];
    /* Each run of literal bytes (before[k] of them) as one word, first byte lowest: a symbol with
     * escapes is planned only when no run is longer than a word. */
    uint32_t runs[SYMBOL_PLAN_ESCAPES + 1];
    char literal[SYMBOL_PLAN_BYTES + 1];           /* the literal bytes in order, NUL after them */
};

#ifdef __cplusplus
}

namespace symbol_plans {

constexpr int hex_value(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

/* Whether text[0..6] is an escape of the sixteen bytes, without reading past a NUL. */
constexpr bool escape_at(const char *text)
{
    if (text[0] != '<' || text[1] != 'U')
        return false;
    for (int i = 2; i < 6; i++)
        if (hex_value(text[i]) < 0)
            return false;
    return text[6] == '>';
}

constexpr symbol_plan make_plan(const char *text)
{
    symbol_plan plan = {};
    int literal = 0, run = 0;
    for (; *text != 0;) {
        if (text[0] == '<' && text[1] == 'U') {
            // A "<U" that is no escape would depend on the host's character table: read the long way.
            if (!escape_at(text) || plan.escapes == SYMBOL_PLAN_ESCAPES)
                return symbol_plan{};
            int value = 0;
            for (int i = 2; i < 6; i++) {
                value = value * 16 + hex_value(text[i]);
                plan.hex_used = static_cast<uint16_t>(plan.hex_used | 1u << hex_value(text[i]));
            }
            plan.before[plan.escapes] = static_cast<uint8_t>(run);
            plan.code_points[plan.escapes++] = static_cast<uint16_t>(value);
            run = 0;
            text += 7;
            continue;
        }
        if (literal == SYMBOL_PLAN_BYTES)
            return symbol_plan{};
        plan.literal[literal++] = *text++;
        run++;
    }
    plan.before[plan.escapes] = static_cast<uint8_t>(run);
    plan.length = static_cast<uint8_t>(literal);
    for (int k = 0, at = 0; k <= plan.escapes; at += plan.before[k++]) {
        if (plan.escapes > 0 && plan.before[k] > 4)
            return symbol_plan{};
        for (int i = 0; i < plan.before[k] && i < 4; i++)
            plan.runs[k] |= static_cast<uint32_t>(static_cast<unsigned char>(plan.literal[at + i])) << 8 * i;
    }
    plan.planned = 1;
    return plan;
}

}  // namespace symbol_plans

/* One plan per row of the convention table, in its order: constant data, made by the compiler. */
inline constexpr symbol_plan local_symbol_plans[LCONV_MONETARY_ROWS] = {
#define LCONV_ROW(code, symbol, ...) symbol_plans::make_plan(symbol),
#include "modules/currency/lconv_monetary.def"
#undef LCONV_ROW
};

#endif

#endif

// One monetary read: conventions, empty-field check, symbol, copy, symbol removal, separators
// and sign, decimals, and the hand-off to zifmcma. The symbol goes before the separators are
// rewritten, so that a symbol holding the separator or decimal-point byte («SFr.», «د.إ.») is
// still whole when it is searched for.
#include "modules/monetary/normaliser.h"

#include <string.h>

#include "contract/services.h"
#include "modules/monetary/locale_conventions.h"
#include "modules/monetary/rewrites.h"
#include "modules/comma_reader/read_comma_style.h"
#include "modules/text/byte_blocks.h"

extern "C" {

// The host's missing value for an empty field; zfmmiss sees d as 0 and d is put back.
static int32_t read_empty_field(ifmcall *call)
{
    int32_t saved_d = call->d;
    call->d = 0;
    zfmmiss(call);
    call->d = saved_d;
    return 1;
}

// One body for the whole read: every step (and zifmcma's reader) is folded in, so that the field
// stays in registers from step to step and no step pays a call.
[[gnu::flatten]] int32_t monetary_normalise(ifmcall *call, const lconv_row *row, monetary_symbol_step step)
{
    static_assert(MONETARY_FIELD_MAX <= BYTE_BLOCK, "a field is one block");
    // A negative length is outside the record's contract; it reads as an empty field.
    int32_t count = call->textlen < 0 ? 0 : call->textlen < MONETARY_FIELD_MAX ? call->textlen : MONETARY_FIELD_MAX;

    locale_conventions conventions;
    ask_locale_conventions(call->locale, &conventions);

    if (count == 0)
        return read_empty_field(call);

    char symbol_buffer[MONETARY_BUFFER];
    monetary_symbol symbol = step(row, symbol_buffer);

    // The text starts half a block into the buffer, so that the sign rewrite has the byte before
    // it for a "-", and is followed by room for the rewrites' whole-block loads and stores (zifmcma's
    // reader may start its block anywhere in the first one).
    alignas(16) unsigned char buffer[BYTE_BLOCK / 2 + 3 * BYTE_BLOCK];
    unsigned char *text = buffer + BYTE_BLOCK / 2;
    byte_block block = load_field(reinterpret_cast<const unsigned char *>(call->text), count);
    store_block(text, block);
    store_block(text + BYTE_BLOCK, byte_block{_mm_setzero_si128(), _mm_setzero_si128()});
    int32_t length = remove_symbol(reinterpret_cast<char *>(text), count, symbol, &block);
    rewritten_field rewritten =
        rewrite_separators_and_sign(reinterpret_cast<char *>(text), length, &conventions, block);

    // Without a decimal point the digits are a whole amount: no implied decimals.
    if (!rewritten.has_point)
        call->d = 0;

    // zifmcma's read on this buffer, with the record as zifmcma would have it: the text's
    // length in textlen. Its status is not passed on: the result shows whether a number was read.
    int32_t saved_textlen = call->textlen;
    call->textlen = rewritten.length;
    read_comma_style_in_place(call, text, length, rewritten.block, rewritten.keep, rewritten.minus);
    call->textlen = saved_textlen;
    return 0;
}

}  // extern "C"

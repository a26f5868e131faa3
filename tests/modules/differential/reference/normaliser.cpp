// One monetary read: conventions, empty-field check, symbol, copy, symbol removal, separators,
// sign, decimals, and the hand-off to zifmcma. The symbol goes before the separators are
// rewritten, so that a symbol holding the separator or decimal-point byte («SFr.», «د.إ.») is
// still whole when it is searched for.
#include "modules/monetary/normaliser.h"

#include <string.h>

#include "contract/services.h"
#include "modules/monetary/locale_conventions.h"
#include "modules/differential/reference/rewrites.h"
#include "modules/comma_reader/zifmcma.h"
#include "modules/text/text.h"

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

int32_t monetary_normalise(ifmcall *call, const lconv_row *row, monetary_symbol_step step)
{
    // A negative length is outside the record's contract; it reads as an empty field.
    int32_t count = call->textlen < 0 ? 0 : min(call->textlen, MONETARY_FIELD_MAX);

    locale_conventions conventions;
    ask_locale_conventions(call->locale, &conventions);

    if (count == 0)
        return read_empty_field(call);

    char symbol_buffer[MONETARY_BUFFER];
    monetary_symbol symbol = step(row, symbol_buffer);

    char buffer[MONETARY_BUFFER];
    memset(buffer, 0, sizeof buffer);
    memcpy(buffer, call->text, static_cast<size_t>(count));

    int32_t length = remove_symbol(buffer, count, symbol);
    length = rewrite_separators(buffer, length, &conventions);
    length = rewrite_sign(buffer, length, &conventions);

    // Without a decimal point the digits are a whole amount: no implied decimals.
    if (length == 0 || wzstpos(buffer, length, '.') < 0)
        call->d = 0;

    const char *saved_text = call->text;
    int32_t saved_textlen = call->textlen;
    call->text = buffer;
    call->textlen = length;
    zifmcma(call);  // its status is not passed on: the result shows whether a number was read
    call->text = saved_text;
    call->textlen = saved_textlen;
    return 0;
}

}  // extern "C"

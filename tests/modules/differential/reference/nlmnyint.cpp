// The reader core of monrdint: the symbol to strip is the three-letter code, read in place.
#include "modules/monrdint/nlmnyint.h"

#include "modules/monetary/normaliser.h"
#include "modules/text/text.h"

extern "C" {

static monetary_symbol code_symbol(const lconv_row *row, char *)
{
    return {row->int_curr_symbol, wzstlen(row->int_curr_symbol)};
}

int32_t nlmnyint(ifmcall *call, const lconv_row *row)
{
    return monetary_normalise(call, row, code_symbol);
}

}  // extern "C"

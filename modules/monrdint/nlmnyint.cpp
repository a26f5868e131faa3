// The reader core of monrdint: the symbol to strip is the three-letter code, read in place.
#include "modules/monrdint/nlmnyint.h"

#include "modules/monetary/normaliser.h"
#include "modules/text/text.h"

extern "C" {

// A row of the module's own table has a code of three letters (lconv_monetary.h checks them
// all when the module is built); only a row from elsewhere is measured.
static monetary_symbol code_symbol(const lconv_row *row, char *)
{
    if (lconv_row_of(row) >= 0)
        return {row->int_curr_symbol, 3};
    return {row->int_curr_symbol, wzstlen(row->int_curr_symbol)};
}

int32_t nlmnyint(ifmcall *call, const lconv_row *row)
{
    return monetary_normalise(call, row, code_symbol);
}

}  // extern "C"

// The reader core of monrdloc: the symbol to strip is the currency's local symbol.
#include "modules/monrdloc/nlmnyloc.h"

#include "modules/monrdloc/local_symbol.h"
#include "modules/monetary/normaliser.h"

extern "C" {

int32_t nlmnyloc(ifmcall *call, const lconv_row *row)
{
    return monetary_normalise(call, row, local_symbol);
}

}  // extern "C"

// The table itself, expanded from lconv_monetary.def; constant data, never written.
#include "modules/currency/lconv_monetary.h"

extern "C" {

const lconv_row lconv_monetary[LCONV_MONETARY_ROWS] = {
#define LCONV_ROW(code, symbol, point, sep, grouping, psign, nsign, ...) \
    {#code, symbol, point, sep, grouping, psign, nsign, __VA_ARGS__},
#include "modules/currency/lconv_monetary.def"
#undef LCONV_ROW
};

}  // extern "C"

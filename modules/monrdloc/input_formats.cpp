// The 40 NLMNL input formats: each hands its record and its currency's row to nlmnyloc.
#include "modules/currency/lconv_monetary.h"
#include "modules/monrdloc/nlmnyloc.h"

extern "C" {
#define CURRENCY(CODE, code) \
    MONRD_EXPORT int32_t nlmnl##code(ifmcall *call) { return nlmnyloc(call, &lconv_monetary[LCONV_ROW_##CODE]); }
#include "modules/currency/currency_list.def"
#undef CURRENCY
}

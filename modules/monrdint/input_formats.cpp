// The 40 NLMNI input formats: each hands its record and its currency's row to nlmnyint.
#include "modules/currency/lconv_monetary.h"
#include "modules/monrdint/nlmnyint.h"

extern "C" {
#define CURRENCY(CODE, code) \
    MONRD_EXPORT int32_t nlmni##code(ifmcall *call) { return nlmnyint(call, &lconv_monetary[LCONV_ROW_##CODE]); }
#include "modules/currency/currency_list.def"
#undef CURRENCY
}

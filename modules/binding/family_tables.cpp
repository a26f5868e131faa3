// The module's family: its pcn record, item table and routine table, all expanded from the
// currency list, and the family entry routine that hands them to the host.
#include "modules/currency/lconv_monetary.h"
#include "modules/binding/family_registration.h"
#include "module_settings.h"

#define CAT_(a, b) a##b
#define CAT(a, b) CAT_(a, b)

extern "C" {

#define CURRENCY(CODE, code) MONRD_EXPORT int32_t CAT(MONRD_ROUTINE_PREFIX, code)(ifmcall *call);
#include "modules/currency/currency_list.def"
#undef CURRENCY

MONRD_EXPORT void *MONRD_FAMILY_ENTRY(int32_t request);
MONRD_EXPORT extern const pcn_record MONRD_PCN;

const pcn_record MONRD_PCN = {
    {0, 0},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
    1024,
    1024,
    MONRD_MODULE_NAME,
    MONRD_FAMILY_ENTRY,
    1,
    9683,
    MONRD_PCN_VALUE,
    15,
};

static const fmtitem fmtitems[] = {
#define CURRENCY(CODE, code) \
    {MONRD_ITEM_PREFIX #CODE, 8, 32, 12, 1, 0, 28, lconv_frac_digits(LCONV_ROW_##CODE), 0},
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

static const input_format_fn routines[] = {
#define CURRENCY(CODE, code) CAT(MONRD_ROUTINE_PREFIX, code),
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

constexpr int32_t family_size = sizeof routines / sizeof routines[0];
static_assert(sizeof fmtitems == 2160 && family_size == 40);

void *MONRD_FAMILY_ENTRY(int32_t request)
{
    if (request == FAMILY_ITEMS)
        return xfmfent(FAMILY_ITEMS, family_size, fmtitems, nullptr);
    if (request == FAMILY_ROUTINES)
        return xfmfent(FAMILY_ROUTINES, family_size, nullptr, routines);
    return nullptr;
}

}  // extern "C"

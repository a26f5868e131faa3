// A stand-in input format module for the loader tests, built once per fault it shows
// (FIXTURE_FAULT_<name>), and once without a fault. Its family "@NLMNX" + code offers the
// currencies of the currency list; routine k stores a number made of its code's letters, so a
// read shows which routine ran.
#include <cstring>

#include "contract/family_records.h"
#include "contract/image_records.h"

// What a module exports; this stand-in carries only what the loader looks up.
#define MONRD_EXPORT __attribute__((visibility("default")))

#ifndef FIXTURE_NAME
#error "FIXTURE_NAME: the fixture's module name"
#endif

namespace {

#define CODE_VALUE(CODE) \
    ((#CODE[0] - 'A') * 676.0 + (#CODE[1] - 'A') * 26.0 + (#CODE[2] - 'A'))

#define CURRENCY(CODE, code)                 \
    int32_t fixture_##code(ifmcall *call)    \
    {                                        \
        *call->result = CODE_VALUE(CODE);    \
        return 0;                            \
    }
#include "modules/currency/currency_list.def"
#undef CURRENCY

#ifdef FIXTURE_FAULT_duplicate
#define ITEM_PREFIX "@NLMNL"  // the names monrdloc offers
#else
#define ITEM_PREFIX "@NLMNX"
#endif

fmtitem items[] = {
#define CURRENCY(CODE, code) {ITEM_PREFIX #CODE, 8, 32, 12, 1, 0, 28, 2, 0},
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

const input_format_fn routine_list[] = {
#define CURRENCY(CODE, code) fixture_##code,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};
constexpr int32_t kCount = sizeof routine_list / sizeof routine_list[0];

item_block the_item_block;
// The routine block: 8 bytes the host does not read, then the routines.
alignas(8) unsigned char the_routine_block[8 + sizeof routine_list];

[[maybe_unused]] void *family_entry(int32_t request)
{
    if (request == FAMILY_ITEMS) {
#ifdef FIXTURE_FAULT_noitems
        return nullptr;
#endif
        the_item_block.count = kCount;
#ifdef FIXTURE_FAULT_count39
        the_item_block.count = kCount - 1;  // one item short: nothing requires the full list
#endif
#ifdef FIXTURE_FAULT_nocount
        the_item_block.count = 0;
#endif
#ifdef FIXTURE_FAULT_hugecount
        the_item_block.count = 1 << 20;  // a corrupt count: far past the item table
#endif
#ifdef FIXTURE_FAULT_baditem
        std::memcpy(items[3].name, "NLMNXBRL", 9);  // no "@": not an item record
#endif
#ifdef FIXTURE_FAULT_widths
        items[5].min_width = 20;  // above the default width of 12
#endif
        the_item_block.items = items;
        return &the_item_block;
    }
    if (request == FAMILY_ROUTINES) {
#ifdef FIXTURE_FAULT_noroutines
        return nullptr;
#endif
        std::memcpy(the_routine_block + 8, routine_list, sizeof routine_list);
#ifdef FIXTURE_FAULT_nullroutine
        std::memset(the_routine_block + 8 + 7 * sizeof(input_format_fn), 0, sizeof(input_format_fn));
#endif
        return the_routine_block;
    }
    return nullptr;
}

#ifdef FIXTURE_FAULT_wrongname
#define PCN_NAME "someother"
#else
#define PCN_NAME FIXTURE_NAME
#endif

#ifdef FIXTURE_FAULT_nofamily
#define FAMILY_ENTRY nullptr
#else
#define FAMILY_ENTRY family_entry
#endif

[[maybe_unused]] const pcn_record pcn = {{0, 0}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 1024, 1024, PCN_NAME,
                        FAMILY_ENTRY, 1, 9683, 1, 15};

#ifdef FIXTURE_FAULT_nopcns
const void *const pcns[2] = {nullptr, nullptr};
#else
const void *const pcns[2] = {&pcn, nullptr};
#endif

#ifdef FIXTURE_FAULT_marker
#define MARKER "VEK_Image_Informatio!="
#else
#define MARKER VI_MARKER
#endif

#ifdef FIXTURE_FAULT_magic
#define MAGIC 0xB0BDEBEEu
#else
#define MAGIC VI_MAGIC
#endif

[[maybe_unused]] const vi_record record = {MARKER, MAGIC, 0, 8, "9.04", "", "", {}, pcns, "", "001"};

}  // namespace

#ifndef FIXTURE_FAULT_noentry
extern "C" MONRD_EXPORT const vi_record *mcn_main(void *, void *)
{
#ifdef FIXTURE_FAULT_nullvi
    return nullptr;
#endif
    return &record;
}
#else
extern "C" MONRD_EXPORT int not_a_module_entry(void) { return 0; }
#endif

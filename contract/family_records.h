/* Input format family registration as the host sees it: the item records a module declares and
 * the blocks it hands the host on requests 1 and 2. */
#ifndef MONRD_CONTRACT_FAMILY_RECORDS_H
#define MONRD_CONTRACT_FAMILY_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "contract/ifmcall.h"
#include "contract/image_records.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FAMILY_ITEMS 1    /* request: the item block */
#define FAMILY_ROUTINES 2 /* request: the routine block */

/* One input format as the host sees it; 54 bytes, back to back in the item table. */
struct fmtitem {
    char name[38];          /* "@NLMNLUSD", NUL-padded */
    uint16_t value38;       /* 8 */
    uint16_t max_width;     /* 32 */
    uint16_t default_width; /* 12 */
    uint16_t min_width;     /* 1 */
    uint16_t value46;       /* 0 */
    uint16_t value48;       /* 28 */
    uint16_t decimals;      /* the currency's fraction digits */
    uint16_t value52;       /* 0 */
};

struct item_block {
    int32_t count;
    uint8_t unwritten4[4];
    const struct fmtitem *items;
};

typedef int32_t (*input_format_fn)(struct ifmcall *call);

struct routine_block {
    uint8_t unwritten0[8];
    input_format_fn routines[]; /* count of them */
};


#ifdef __cplusplus
}

static_assert(sizeof(fmtitem) == 54);
static_assert(offsetof(fmtitem, value38) == 38);
static_assert(offsetof(fmtitem, max_width) == 40);
static_assert(offsetof(fmtitem, default_width) == 42);
static_assert(offsetof(fmtitem, min_width) == 44);
static_assert(offsetof(fmtitem, decimals) == 50);
static_assert(offsetof(fmtitem, value52) == 52);
static_assert(sizeof(item_block) == 16 && offsetof(item_block, items) == 8);
static_assert(offsetof(routine_block, routines) == 8);
#endif

#endif

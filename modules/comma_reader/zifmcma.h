/* zifmcma: the comma-style numeric reader that ends every monetary read. */
#ifndef MONRD_MODULES_COMMA_READER_ZIFMCMA_H
#define MONRD_MODULES_COMMA_READER_ZIFMCMA_H

#include <stdint.h>

#include "contract/ifmcall.h"
#include "modules/binding/module_globals.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads comma-style text («(1,234.50)», «$ 1,000 %», «-5») through the host's wzifmn. */
MONRD_EXPORT int32_t zifmcma(struct ifmcall *call);

/* zifmcma's own statuses; any other non-zero status is wzifmn's, passed on. */
#define ZIFMCMA_W_TOO_SMALL ((int32_t)0x80002027u)
#define ZIFMCMA_W_TOO_LARGE ((int32_t)0x80002028u)
#define ZIFMCMA_D_TOO_SMALL ((int32_t)0x80002029u)
#define ZIFMCMA_D_TOO_LARGE ((int32_t)0x8000202Au)
#define ZIFMCMA_MISPLACED_PAREN ((int32_t)0x8001D823u)
#define ZIFMCMA_SIGN_ONLY ((int32_t)0x8001D828u)

#define ZIFMCMA_MAX_WIDTH 32
#define ZIFMCMA_MAX_DECIMALS 31

#ifdef __cplusplus
}
#endif

#endif

/* xfmfent: the blocks of requests 1 and 2, built in host memory for the family entry routine. */
#ifndef MONRD_MODULES_BINDING_FAMILY_REGISTRATION_H
#define MONRD_MODULES_BINDING_FAMILY_REGISTRATION_H

#include "contract/family_records.h"
#include "modules/binding/module_globals.h"

#ifdef __cplusplus
extern "C" {
#endif

MONRD_EXPORT void *xfmfent(int32_t request, int32_t count, const struct fmtitem *items,
                           const input_format_fn *routines);

#ifdef __cplusplus
}
#endif

#endif

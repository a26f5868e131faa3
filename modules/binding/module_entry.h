/* The module's entry routine, its image records and its version routine, as the module exports
 * them; their layouts are the host's (contract/image_records.h). */
#ifndef MONRD_MODULES_BINDING_MODULE_ENTRY_H
#define MONRD_MODULES_BINDING_MODULE_ENTRY_H

#include "contract/image_records.h"
#include "modules/binding/module_globals.h"

#ifdef __cplusplus
extern "C" {
#endif

MONRD_EXPORT extern const struct vi_record vi_mcn;
MONRD_EXPORT extern const void *const mcn_pcns[2];

MONRD_EXPORT const struct vi_record *mcn_main(void *gcb_anchor, void *pidb_anchor);
MONRD_EXPORT void himodcn(void);
MONRD_EXPORT void tkvercn1(void *destination);

#ifdef __cplusplus
}
#endif

#endif

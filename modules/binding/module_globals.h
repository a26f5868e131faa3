/* The module's three globals, written only by mcn_main. */
#ifndef MONRD_HOST_MODULE_GLOBALS_H
#define MONRD_HOST_MODULE_GLOBALS_H

#ifdef __cplusplus
extern "C" {
#endif

#define MONRD_EXPORT __attribute__((visibility("default")))

extern MONRD_EXPORT void *v_global_gcb_anchor;
extern MONRD_EXPORT void *v_global_pidb_anchor;
extern MONRD_EXPORT void *Exported_TKHandle;

#ifdef __cplusplus
}
#endif

#endif

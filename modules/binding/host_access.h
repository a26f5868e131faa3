/* Reads GCB members for the module's own code. Everything goes through v_global_gcb_anchor,
 * which mcn_main sets before any other routine of the module runs. */
#ifndef MONRD_HOST_HOST_ACCESS_H
#define MONRD_HOST_HOST_ACCESS_H

#include <string.h>

#include "contract/gcb_layout.h"
#include "modules/binding/module_globals.h"
#include "contract/services.h"

/* A pointer-sized member at a byte position of a host record. memcpy keeps the access free of
 * alignment and aliasing assumptions about the host's block. */
static inline void *host_pointer_at(const void *record, size_t offset)
{
    void *value;
    memcpy(&value, (const unsigned char *)record + offset, sizeof value);
    return value;
}

static inline const unsigned char *host_chartab(void)
{
    return (const unsigned char *)host_pointer_at(v_global_gcb_anchor, GCB_CHARTAB);
}

/* Allocate from the host: routine(A, size, flags), the routine being A's first member. */
static inline void *host_allocate(uint64_t size)
{
    void *allocator = host_pointer_at(v_global_gcb_anchor, GCB_ALLOC);
    host_allocate_fn allocate = (host_allocate_fn)host_pointer_at(allocator, 0);
    return allocate(allocator, size, HOST_ALLOC_FLAGS);
}

/* Transcoder object T at the end of the chain P+24 -> X, X+1104 -> T. */
static inline void *host_transcoder(void)
{
    void *p = host_pointer_at(v_global_gcb_anchor, GCB_XCODE);
    void *x = host_pointer_at(p, XCODE_P_X);
    return host_pointer_at(x, XCODE_X_T);
}

/* One code point to the host's encoding; *room holds the bytes free at out on entry and the
 * bytes written on success (0). */
static inline int32_t host_transcode(uint16_t code_point, char *out, int64_t *room)
{
    void *t = host_transcoder();
    host_transcode_fn transcode = (host_transcode_fn)host_pointer_at(t, XCODE_T_ROUTINE);
    return transcode(t, &code_point, 2, out, 3, room, 0);
}

#endif

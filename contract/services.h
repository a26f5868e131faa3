/* The host services a module calls, and the records they exchange.
 * The vector services are the lines of services.def; allocation, transcoding and the character
 * table are reached through GCB members. */
#ifndef MONRD_CONTRACT_SERVICES_H
#define MONRD_CONTRACT_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#include "contract/ifmcall.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A locale item as wzsxglc hands it out: the text's length at byte 8, NUL-terminated text from 12. */
struct lcitem {
    uint8_t host0[8];
    int32_t length;
    char text[4]; /* the text runs on past the declared size */
};

/* Locale items 155..169: the POSIX lconv monetary members in the standard's order. */
enum {
    LCITEM_INT_CURR_SYMBOL = 155,
    LCITEM_CURRENCY_SYMBOL = 156,
    LCITEM_MON_DECIMAL_POINT = 157,
    LCITEM_MON_THOUSANDS_SEP = 158,
    LCITEM_MON_GROUPING = 159,
    LCITEM_POSITIVE_SIGN = 160,
    LCITEM_NEGATIVE_SIGN = 161,
    LCITEM_INT_FRAC_DIGITS = 162,
    LCITEM_FRAC_DIGITS = 163,
    LCITEM_P_CS_PRECEDES = 164,
    LCITEM_P_SEP_BY_SPACE = 165,
    LCITEM_N_CS_PRECEDES = 166,
    LCITEM_N_SEP_BY_SPACE = 167,
    LCITEM_P_SIGN_POSN = 168,
    LCITEM_N_SIGN_POSN = 169,
};

/* Vector services: each stub clears the vector's flag byte and jumps to its slot. The constants
 * name_vector and name_slot say where each one is (wzsxglc_vector, wzsxglc_slot). */
#define HOST_SERVICE(name, vector, slot, result, parameters) \
    result name parameters;                                 \
    enum { name##_vector = vector, name##_slot = slot };
#include "contract/services.def"
#undef HOST_SERVICE

/* The routines behind GCB members, as the host defines them. */
typedef void *(*host_allocate_fn)(void *allocator, uint64_t size, uint64_t flags);
typedef int32_t (*host_transcode_fn)(void *transcoder, const uint16_t *code_unit, int64_t unit_bytes,
                                     char *out, int64_t three, int64_t *room, int64_t zero);

#define HOST_ALLOC_FLAGS 0x2006
#define HOST_FATAL_NO_MEMORY 1016

#ifdef __cplusplus
}
#endif

#endif

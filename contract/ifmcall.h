/* The record the host passes to every input format routine. Little-endian, 8-byte pointers;
 * the modules use bytes 0 to 56 and leave every other byte to the host. */
#ifndef MONRD_HOST_IFMCALL_H
#define MONRD_HOST_IFMCALL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ifmcall {
    int32_t w;              /* width: bytes of the field that count */
    int32_t d;              /* decimal places given with the input format */
    const char *text;       /* the field; not NUL-terminated */
    int32_t textlen;        /* bytes available at text; 0 is an empty field */
    uint8_t host20[4];
    double *result;         /* where the value goes */
    uint8_t host32[4];
    int32_t resultlen;      /* bytes stored at result */
    uint8_t host40[8];
    uint64_t locale;        /* the host's locale handle, handed to wzsxglc as it stands */
    uint8_t flags;          /* bit 0: range-check w and d before reading */
    uint8_t host57[7];
};

#define IFMCALL_CHECK_RANGE 0x01

/* The missing value the modules store themselves: sign bit, all exponent bits, a non-zero fraction. */
#define MONRD_MISSING_BITS UINT64_C(0xFFFFFE0000000000)

#ifdef __cplusplus
}

static_assert(offsetof(ifmcall, w) == 0);
static_assert(offsetof(ifmcall, d) == 4);
static_assert(offsetof(ifmcall, text) == 8);
static_assert(offsetof(ifmcall, textlen) == 16);
static_assert(offsetof(ifmcall, result) == 24);
static_assert(offsetof(ifmcall, resultlen) == 36);
static_assert(offsetof(ifmcall, locale) == 48);
static_assert(offsetof(ifmcall, flags) == 56);
static_assert(sizeof(ifmcall) == 64);
#endif

#endif

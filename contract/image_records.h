/* The records a module hands the host about itself: the image information record vi_mcn, the
 * pcn list and pcn record, and the version record. Constant data with fixed little-endian layouts;
 * every member is placed so that no padding hides in a record, which the asserts keep true. */
#ifndef MONRD_CONTRACT_IMAGE_RECORDS_H
#define MONRD_CONTRACT_IMAGE_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VI_MARKER "VEK_Image_Information="
#define VI_MAGIC 0xB0BDEBEDu

struct vi_record {
    char marker[24];          /* "VEK_Image_Information=" and two NULs */
    uint32_t magic;           /* 0xB0BDEBED */
    uint32_t zero28;
    uint64_t eight;           /* 8 */
    char version[6];          /* "9.04" */
    char version_level[20];   /* "9.04.01M6P110718" */
    char version_date[14];    /* "Nov  7 2018" */
    uint8_t zero80[16];
    const void *pcns;         /* mcn_pcns */
    const char *legal_notice; /* one line of 88 characters */
    char tail[8];             /* "001" */
};

typedef void *(*family_entry_fn)(int32_t request);

struct pcn_record {
    uint8_t zero0[2];
    uint8_t ones2[6];         /* six bytes FF */
    uint64_t value8;          /* 1024 */
    uint64_t value16;         /* 1024 */
    char module_name[16];     /* NUL-padded */
    family_entry_fn family_entry;
    uint64_t value48;         /* 1 */
    uint64_t value56;         /* 9683 */
    uint64_t build_value;     /* the build's own, per module */
    uint64_t value72;         /* 15 */
};

/* 26 slots of 8 bytes; all but build_time point at a NUL-terminated text or are null. */
struct version_record {
    const char *version_level;   /* 0 */
    const char *build_tree;      /* 1 */
    const char *empty2;          /* 2 */
    int64_t build_time;          /* 3: seconds since the epoch, UTC */
    const char *base;            /* 4 */
    const char *ident8;          /* 5 */
    const char *fnc;             /* 6 */
    const char *ident19;         /* 7 */
    const char *empty8;          /* 8 */
    const char *version;         /* 9 */
    const char *colons;          /* 10 */
    const char *empty11;         /* 11 */
    const char *hotfix;          /* 12 */
    const char *ident36;         /* 13 */
    const char *description;     /* 14 */
    const char *build_machine;   /* 15 */
    const char *build_time_text; /* 16 */
    const char *unused[9];       /* 17-25: null */
};

/* The module entry routine's type: mcn_main(GCB anchor, second anchor) gives vi_mcn. */
typedef const struct vi_record *(*module_entry_fn)(void *gcb_anchor, void *pidb_anchor);

#ifdef __cplusplus
}

static_assert(sizeof(vi_record) == 120);
static_assert(offsetof(vi_record, magic) == 24);
static_assert(offsetof(vi_record, eight) == 32);
static_assert(offsetof(vi_record, version) == 40);
static_assert(offsetof(vi_record, version_level) == 46);
static_assert(offsetof(vi_record, version_date) == 66);
static_assert(offsetof(vi_record, zero80) == 80);
static_assert(offsetof(vi_record, pcns) == 96);
static_assert(offsetof(vi_record, legal_notice) == 104);
static_assert(offsetof(vi_record, tail) == 112);

static_assert(sizeof(pcn_record) == 80);
static_assert(offsetof(pcn_record, value8) == 8);
static_assert(offsetof(pcn_record, module_name) == 24);
static_assert(offsetof(pcn_record, family_entry) == 40);
static_assert(offsetof(pcn_record, value48) == 48);
static_assert(offsetof(pcn_record, build_value) == 64);
static_assert(offsetof(pcn_record, value72) == 72);

static_assert(sizeof(version_record) == 208);
static_assert(offsetof(version_record, build_time) == 24);
static_assert(offsetof(version_record, hotfix) == 96);
static_assert(offsetof(version_record, build_time_text) == 128);
static_assert(offsetof(version_record, unused) == 136);
#endif

#endif

/* 32 bytes compared at once, for the readers' fields of at most 32 bytes. A block is read whole,
 * so the caller's buffer must hold 32 readable bytes from the block's start; the masks have one
 * bit per byte, bit i for byte i, and first_bytes(n) keeps the bits of the field itself. SSE2,
 * which every x86-64 processor has. */
#ifndef MONRD_MODULES_TEXT_BYTE_BLOCKS_H
#define MONRD_MODULES_TEXT_BYTE_BLOCKS_H

#include <emmintrin.h>
#include <stdint.h>
#include <string.h>

#define BYTE_BLOCK 32

struct byte_block {
    __m128i lo, hi;
};

static inline struct byte_block load_block(const unsigned char *p)
{
    struct byte_block b = {_mm_loadu_si128((const __m128i *)p), _mm_loadu_si128((const __m128i *)(p + 16))};
    return b;
}

static inline void store_block(unsigned char *p, struct byte_block b)
{
    _mm_storeu_si128((__m128i *)p, b.lo);
    _mm_storeu_si128((__m128i *)(p + 16), b.hi);
}

/* The first n bytes at p (0 to 16) in a register, zero after them, without reading a byte past
 * them: a few loads that may overlap, put together. */
static inline __m128i load_up_to_16(const unsigned char *p, int32_t n)
{
    uint64_t lo = 0, hi = 0;
    uint32_t a, b;
    if (n >= 16) return _mm_loadu_si128((const __m128i *)p);
    if (n > 8) {
        memcpy(&lo, p, 8);
        memcpy(&hi, p + n - 8, 8);
        hi >>= 8 * (16 - n); /* the bytes from 8 on, where they belong */
    } else if (n >= 4) {
        memcpy(&a, p, 4);
        memcpy(&b, p + n - 4, 4);
        lo = (uint64_t)a | (uint64_t)b << 8 * (n - 4); /* the overlap holds the same bytes */
    } else if (n > 0) {
        /* the first, middle and last byte: all three bytes of three, no loop whatever n is */
        lo = (uint64_t)p[0] | (uint64_t)p[n >> 1] << 8 * (n >> 1) | (uint64_t)p[n - 1] << 8 * (n - 1);
    }
    return _mm_set_epi64x((long long)hi, (long long)lo);
}

/* The first n bytes at p (0 to 32) as a block, zero after them. */
static inline struct byte_block load_field(const unsigned char *p, int32_t n)
{
    struct byte_block b = {load_up_to_16(p, n < 16 ? n : 16),
                           n > 16 ? load_up_to_16(p + 16, n - 16) : _mm_setzero_si128()};
    return b;
}

/* Bit i set where byte i equals c. */
static inline uint32_t bytes_equal(struct byte_block b, unsigned char c)
{
    __m128i v = _mm_set1_epi8((char)c);
    uint32_t lo = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(b.lo, v));
    uint32_t hi = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(b.hi, v));
    return lo | hi << 16;
}

/* Bit i set where byte i is one of the n bytes of set: one mask for all of them. */
static inline uint32_t bytes_in(struct byte_block b, const unsigned char *set, int n)
{
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    /* the sets are a few constant bytes: unrolled, each comparison is with a constant */
#pragma GCC unroll 8
    for (int k = 0; k < n; k++) {
        __m128i v = _mm_set1_epi8((char)set[k]);
        lo = _mm_or_si128(lo, _mm_cmpeq_epi8(b.lo, v));
        hi = _mm_or_si128(hi, _mm_cmpeq_epi8(b.hi, v));
    }
    return (uint32_t)_mm_movemask_epi8(lo) | (uint32_t)_mm_movemask_epi8(hi) << 16;
}

/* 0xFF in every byte equal to c, 0 elsewhere. */
static inline struct byte_block where_equal(struct byte_block b, unsigned char c)
{
    __m128i v = _mm_set1_epi8((char)c);
    struct byte_block r = {_mm_cmpeq_epi8(b.lo, v), _mm_cmpeq_epi8(b.hi, v)};
    return r;
}

/* to in every byte where is 0xFF. */
static inline struct byte_block put_where(struct byte_block b, struct byte_block where, unsigned char to)
{
    __m128i t = _mm_set1_epi8((char)to);
    struct byte_block r = {_mm_or_si128(_mm_andnot_si128(where.lo, b.lo), _mm_and_si128(where.lo, t)),
                           _mm_or_si128(_mm_andnot_si128(where.hi, b.hi), _mm_and_si128(where.hi, t))};
    return r;
}

/* Every byte equal to from becomes to. */
static inline struct byte_block replace_bytes(struct byte_block b, unsigned char from, unsigned char to)
{
    return put_where(b, where_equal(b, from), to);
}

/* The same for a field that may be short: when it is 16 bytes or fewer (wide 0), the high half
 * holds none of its bytes, so it is neither compared nor rewritten, and gives no bits; callers keep
 * only the bits of the field. A caller picks wide once, and the compiler drops the other half. */
static inline uint32_t field_bytes_equal(struct byte_block b, unsigned char c, int wide)
{
    if (wide) return bytes_equal(b, c);
    return (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(b.lo, _mm_set1_epi8((char)c)));
}

static inline uint32_t field_bytes_in(struct byte_block b, const unsigned char *set, int n, int wide)
{
    if (wide) return bytes_in(b, set, n);
    __m128i lo = _mm_setzero_si128();
#pragma GCC unroll 8
    for (int k = 0; k < n; k++)
        lo = _mm_or_si128(lo, _mm_cmpeq_epi8(b.lo, _mm_set1_epi8((char)set[k])));
    return (uint32_t)_mm_movemask_epi8(lo);
}

static inline struct byte_block field_where_equal(struct byte_block b, unsigned char c, int wide)
{
    if (wide) return where_equal(b, c);
    struct byte_block r = {_mm_cmpeq_epi8(b.lo, _mm_set1_epi8((char)c)), _mm_setzero_si128()};
    return r;
}

static inline struct byte_block field_put_where(struct byte_block b, struct byte_block where, unsigned char to, int wide)
{
    if (wide) return put_where(b, where, to);
    __m128i t = _mm_set1_epi8((char)to);
    struct byte_block r = {_mm_or_si128(_mm_andnot_si128(where.lo, b.lo), _mm_and_si128(where.lo, t)), b.hi};
    return r;
}

static inline struct byte_block field_replace_bytes(struct byte_block b, unsigned char from, unsigned char to, int wide)
{
    return field_put_where(b, field_where_equal(b, from, wide), to, wide);
}

/* The bits of the first n bytes: none for n below 0, all 32 from 32 on. */
static inline uint32_t first_bytes(int32_t n)
{
    /* one shift of a 64-bit one, so that 32 needs no case of its own */
    uint32_t k = n <= 0 ? 0u : n >= BYTE_BLOCK ? (uint32_t)BYTE_BLOCK : (uint32_t)n;
    return (uint32_t)((UINT64_C(1) << k) - 1);
}

/* The same for an n already within 0 to 32 (a field's length, a position in it): no clamps. */
static inline uint32_t first_bytes_within(int32_t n)
{
    return (uint32_t)((UINT64_C(1) << (uint32_t)n) - 1);
}

/* How many bits are set: the processors SSE2 stands for have no instruction for it, and the
 * compiler's would be a call. */
static inline int32_t count_bits(uint32_t m)
{
    m = m - ((m >> 1) & 0x55555555u);
    m = (m & 0x33333333u) + ((m >> 2) & 0x33333333u);
    m = (m + (m >> 4)) & 0x0F0F0F0Fu;
    return (int32_t)((m * 0x01010101u) >> 24);
}

/* Bytes past a block that keep_bytes may write (never read as text): its moves are whole words. */
#define BYTE_BLOCK_SLACK 8

/* Keeps, in place and in order, the bytes of the first n (0 to 32) whose bit is set in keep;
 * returns how many. The bytes before the first one that goes stay where they are; from there
 * each run of kept bytes moves down as whole 8-byte words, copied from a copy of the block
 * taken first, so that no move overwrites a byte still to be moved. p holds BYTE_BLOCK readable bytes and
 * BYTE_BLOCK + BYTE_BLOCK_SLACK writable ones; the bytes after the kept ones are not the
 * text's. */
static inline int32_t keep_bytes(unsigned char *p, int32_t n, uint32_t keep)
{
    uint32_t field = first_bytes_within(n);
    keep &= field;
    if (keep == field)
        return n; /* nothing goes */
    unsigned char source[BYTE_BLOCK + BYTE_BLOCK_SLACK];
    store_block(source, load_block(p));
    memset(source + BYTE_BLOCK, 0, BYTE_BLOCK_SLACK);
    int32_t kept = __builtin_ctz(~keep);
    uint32_t runs = keep & ~first_bytes_within(kept);
    while (runs != 0) {
        /* the lowest run: it starts after a byte that goes, so it never reaches down to bit 0 */
        int32_t start = __builtin_ctz(runs);
        int32_t length = __builtin_ctz(~(runs >> start));
        for (int32_t k = 0; k < length; k += 8) {
            uint64_t word;
            memcpy(&word, source + start + k, 8);
            memcpy(p + kept + k, &word, 8);
        }
        kept += length;
        runs &= runs + (runs & (0u - runs)); /* clears the lowest run */
    }
    return kept;
}

#endif

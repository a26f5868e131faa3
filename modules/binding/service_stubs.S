/* Host service stubs. Each is one routine under two names (wzsxglc and _wzsxglc_4_84) that
 *   1. clears the flag byte of its vector v (GCB_TSSVEC),
 *   2. hands the host its selector v*2^32+s in %rax,
 *   3. jumps to slot s of vector v (GCB_VECTORS).
 * It is a jump, not a call: every argument register and stack argument reaches the host routine
 * as the caller left it, and the host routine returns straight to the caller with its result.
 * %rax carries no argument in the calling convention for these (non-variadic) routines, so it is
 * free for the selector; %r10 and %r11 are scratch and hold the GCB walk. The anchor is read
 * straight from the module's own data: a module links with -Bsymbolic, so its own globals are
 * never another object's. */
#include "contract/gcb_layout.h"

.macro HOST_STUB name, v, s
    .text
    .p2align 4
    .globl \name
    .type \name, @function
    .globl _\name\()_\v\()_\s
    .type _\name\()_\v\()_\s, @function
\name:
_\name\()_\v\()_\s:
    .cfi_startproc
    movq v_global_gcb_anchor(%rip), %r11    /* the GCB: the module binds its own names */
    movq GCB_TSSVEC(%r11), %r10
    cmpb $0, \v(%r10)                       /* clear the vector's flag byte, but store only */
    je 1f                                   /* when it is set: every reading thread shares */
    movb $0, \v(%r10)                       /* its cache line, and a store would bounce it */
1:
    movq GCB_VECTORS(%r11), %r10
    movq 8*\v(%r10), %r10                   /* vector v */
    movq 8*\s(%r10), %r10                   /* its slot s */
    movabsq $((\v << 32) | \s), %rax        /* the selector */
    jmp *%r10
    .cfi_endproc
    .size \name, . - \name
    .size _\name\()_\v\()_\s, . - \name
.endm

/* One stub for each line of the service list. */
#define HOST_SERVICE(name, vector, slot, result, parameters) HOST_STUB name, vector, slot
#include "contract/services.def"
#undef HOST_SERVICE

.section .note.GNU-stack,"",@progbits

/* Byte positions in the host's global control block (GCB) and in the records it points at.
 * Plain macros so that the assembly stubs and the C++ code read the same numbers.
 * This header is the only place that knows them. */
#ifndef MONRD_HOST_GCB_LAYOUT_H
#define MONRD_HOST_GCB_LAYOUT_H

#define GCB_VECTORS 0     /* pointer to the vector table: vector v at byte 8v, slot s at byte 8s */
#define GCB_TSSVEC 8      /* pointer to one flag byte per vector */
#define GCB_CHARTAB 48    /* pointer to a 256-byte character table */
#define GCB_ALLOC 80      /* pointer to allocator object A; its first member is the allocate routine */
#define GCB_XCODE 104     /* pointer P to the transcoder chain */
#define GCB_TKHANDLE 656  /* a handle, copied once by mcn_main */
#define GCB_SIZE 664      /* bytes up to the end of the last member the modules use */

/* The transcoder chain: P+24 holds X, X+1104 holds T, T+32 holds T's transcode routine. */
#define XCODE_P_X 24
#define XCODE_X_T 1104
#define XCODE_T_ROUTINE 32

/* Vector and slot of each host service (stub names carry them as _name_v_s). */
#define SVC_WZSXGLC_V 4
#define SVC_WZSXGLC_S 84
#define SVC_WZIFMN_V 0
#define SVC_WZIFMN_S 305
#define SVC_WZRLCHR_V 0
#define SVC_WZRLCHR_S 320
#define SVC_XEXIT_V 39
#define SVC_XEXIT_S 4
#define SVC_ZFMMISS_V 39
#define SVC_ZFMMISS_S 186

#endif

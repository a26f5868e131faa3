/* Byte positions in the host's global control block (GCB) and in the records it points at.
 * Plain macros so that the assembly stubs and the C++ code read the same numbers.
 * This header is the only place that knows them. */
#ifndef MONRD_CONTRACT_GCB_LAYOUT_H
#define MONRD_CONTRACT_GCB_LAYOUT_H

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

/* The vector table the hosts of this project build: so many vectors of so many slots each. The
 * modules never read these; each service's own vector and slot are in services.def. */
#define HOST_VECTOR_COUNT 40
#define HOST_SLOT_COUNT 512

#endif

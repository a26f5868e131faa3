// The GCB as a module sees it, read at literal byte positions (not through contract/gcb_layout.h,
// so that a slip in the shared header cannot hide), and the host services called through it.
#pragma once

#include <cstdint>
#include <cstring>

#include "contract/services.h"
#include "host/host_block.h"

namespace monrd::test {

// The 8 bytes at a byte position of a record.
template <class T = void *>
T at(const void *record, std::size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char *>(record) + offset, sizeof value);
    return value;
}

// Slot s of vector v: the vector table at GCB byte 0, vector v at its byte 8v, slot s at 8s.
template <class F>
F service(HostBlock &host, int vector, int slot)
{
    void *vectors = at(host.gcb(), 0);
    void *routines = at(vectors, 8 * static_cast<std::size_t>(vector));
    return reinterpret_cast<F>(at(routines, 8 * static_cast<std::size_t>(slot)));
}

using wzsxglc_fn = std::int32_t (*)(std::uint64_t, std::int32_t, const lcitem **);
using wzifmn_fn = std::int32_t (*)(ifmcall *);
using wzrlchr_fn = std::int32_t (*)(const char *, std::int32_t, std::int32_t, std::int32_t *,
                                    std::int64_t *);
using xexit_fn = void (*)(std::int32_t, std::int32_t);
using zfmmiss_fn = std::int32_t (*)(ifmcall *);

inline wzsxglc_fn wzsxglc_of(HostBlock &host) { return service<wzsxglc_fn>(host, 4, 84); }
inline wzifmn_fn wzifmn_of(HostBlock &host) { return service<wzifmn_fn>(host, 0, 305); }
inline wzrlchr_fn wzrlchr_of(HostBlock &host) { return service<wzrlchr_fn>(host, 0, 320); }
inline xexit_fn xexit_of(HostBlock &host) { return service<xexit_fn>(host, 39, 4); }
inline zfmmiss_fn zfmmiss_of(HostBlock &host) { return service<zfmmiss_fn>(host, 39, 186); }

// The allocator object A at GCB byte 80 and its routine, its first member.
inline void *allocate(HostBlock &host, std::uint64_t size, std::uint64_t flags = 0x2006)
{
    void *a = at(host.gcb(), 80);
    auto routine = reinterpret_cast<host_allocate_fn>(at(a, 0));
    return routine(a, size, flags);
}

// The transcoder T: GCB byte 104 holds P, P+24 holds X, X+1104 holds T, T+32 its routine.
inline void *transcoder(HostBlock &host)
{
    return at(at(at(host.gcb(), 104), 24), 1104);
}

inline std::int32_t transcode(HostBlock &host, std::uint16_t code_point, char *out, std::int64_t *room)
{
    void *t = transcoder(host);
    auto routine = reinterpret_cast<host_transcode_fn>(at(t, 32));
    return routine(t, &code_point, 2, out, 3, room, 0);
}

inline std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace monrd::test

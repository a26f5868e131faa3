// The host services under their own names, for module code linked into a test without the
// modules' stubs (the normaliser on its own): each does what a stub does, clears its vector's
// flag byte and calls the routine in its slot of the fake host in use.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contract/gcb_layout.h"
#include "contract/services.h"
#include "support/fake_host/fake_host.h"

namespace {

void *slot_of(int vector, int slot)
{
    monrd::fake::FakeHost *host = monrd::fake::FakeHost::current();
    if (host == nullptr) {
        std::fprintf(stderr, "a host service was called by name with no fake host in use\n");
        std::abort();
    }
    auto *gcb = static_cast<unsigned char *>(host->gcb());
    void **vectors;
    uint8_t *flags;
    std::memcpy(&vectors, gcb + GCB_VECTORS, sizeof vectors);
    std::memcpy(&flags, gcb + GCB_TSSVEC, sizeof flags);
    flags[vector] = 0;
    return static_cast<void **>(vectors[vector])[slot];
}

template <class Routine>
Routine routine_of(int vector, int slot)
{
    return reinterpret_cast<Routine>(slot_of(vector, slot));
}

}  // namespace

extern "C" {

int32_t wzsxglc(uint64_t locale, int32_t item, const lcitem **out)
{
    return routine_of<decltype(&wzsxglc)>(wzsxglc_vector, wzsxglc_slot)(locale, item, out);
}

int32_t wzifmn(ifmcall *call) { return routine_of<decltype(&wzifmn)>(wzifmn_vector, wzifmn_slot)(call); }

int32_t wzrlchr(const char *text, int32_t length, int32_t zero, int32_t *position, int64_t *value)
{
    return routine_of<decltype(&wzrlchr)>(wzrlchr_vector, wzrlchr_slot)(text, length, zero, position, value);
}

void xexit(int32_t code, int32_t zero) { routine_of<decltype(&xexit)>(xexit_vector, xexit_slot)(code, zero); }

int32_t zfmmiss(ifmcall *call) { return routine_of<decltype(&zfmmiss)>(zfmmiss_vector, zfmmiss_slot)(call); }

}  // extern "C"

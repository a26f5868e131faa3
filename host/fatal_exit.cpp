// xexit: the host's fatal exit. The modules call it only when family registration runs out of
// memory (code 1016), and rely on it not returning.
#include <cstdio>
#include <cstdlib>

#include "host/host_services.h"

extern "C" void monrd_host_xexit(std::int32_t code, std::int32_t /*zero*/)
{
    std::fprintf(stderr, "fatal error %d\n", static_cast<int>(code));
    std::fflush(stderr);
    // An exit status keeps only 8 bits; a code whose low byte is 0 must still not read as
    // success, so it ends with 1.
    int status = static_cast<int>(static_cast<unsigned>(code) & 0xFFu);
    std::_Exit(status != 0 ? status : 1);
}

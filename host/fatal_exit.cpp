// xexit: the host's fatal exit. The modules call it only when family registration runs out of
// memory (code 1016), and rely on it not returning.
#include <errno.h>  // program_invocation_short_name

#include <cstdio>
#include <cstdlib>

#include "host/host_services.h"

extern "C" void monrd_host_xexit(std::int32_t code, std::int32_t /*zero*/)
{
    // Named after the program, as its other messages are ("monread: ..."): a user sees whose it is.
    std::fprintf(stderr, "%s: fatal error %d\n", program_invocation_short_name, static_cast<int>(code));
    std::fflush(stderr);
    // An exit status keeps only 8 bits; a code whose low byte is 0 must still not read as
    // success, so it ends with 1.
    int status = static_cast<int>(static_cast<unsigned>(code) & 0xFFu);
    std::_Exit(status != 0 ? status : 1);
}

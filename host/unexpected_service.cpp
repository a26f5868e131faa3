// A call through a slot that no service fills: a module asked for a service this host does not
// offer. It is reported with the vector and slot taken from the selector, and fails; it does not
// end the process, since a module may well cope with a failed service.
#include <cstdio>

#include "host/host_services.h"

extern "C" std::int32_t monrd_unexpected_service(std::uint64_t selector)
{
    auto vector = static_cast<unsigned>(selector >> 32);
    auto slot = static_cast<unsigned>(selector & 0xFFFFFFFFu);
    std::fprintf(stderr, "unexpected host service %u/%u\n", vector, slot);
    return monrd::kUnexpectedServiceStatus;
}

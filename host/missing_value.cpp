// zfmmiss: the host's own missing value becomes the result of a read. The modules ignore the
// status and look at nothing but the stored bits.
#include <cstring>

#include "host/host_block.h"
#include "host/host_services.h"

extern "C" std::int32_t monrd_host_zfmmiss(ifmcall *call)
{
    if (call == nullptr || call->result == nullptr)
        return 1;  // nowhere to store: a host record this runtime did not fill
    std::memcpy(call->result, &monrd::kHostMissingBits, sizeof monrd::kHostMissingBits);
    return 0;
}

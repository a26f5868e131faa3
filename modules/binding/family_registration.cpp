// xfmfent: answers the host's family requests with blocks from the host's own allocator.
#include "modules/binding/family_registration.h"

#include <string.h>

#include "modules/binding/host_access.h"

extern "C" {

// An allocation failure is fatal for the host; should xexit come back, the request answers null.
static void *allocate_or_exit(uint64_t size)
{
    void *block = host_allocate(size);
    if (block == nullptr)
        xexit(HOST_FATAL_NO_MEMORY, 0);
    return block;
}

void *xfmfent(int32_t request, int32_t count, const fmtitem *items, const input_format_fn *routines)
{
    if (request == FAMILY_ITEMS) {
        auto *block = static_cast<item_block *>(allocate_or_exit(sizeof(item_block)));
        if (block == nullptr)
            return nullptr;
        block->count = count;
        block->items = items;
        return block;
    }
    if (request == FAMILY_ROUTINES) {
        uint64_t size = 8 * static_cast<uint64_t>(static_cast<int64_t>(count)) + 8;
        auto *block = static_cast<routine_block *>(allocate_or_exit(size));
        if (block == nullptr)
            return nullptr;
        if (count > 0)
            memcpy(block->routines, routines, sizeof(input_format_fn) * static_cast<size_t>(count));
        return block;
    }
    return nullptr;
}

}  // extern "C"

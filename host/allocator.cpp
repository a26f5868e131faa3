// Blocks come from calloc and are listed so that the HostBlock frees them when it dies; the
// list takes a lock, allocation being rare (family registration) and never on the read path.
#include "host/allocator.h"

#include <cstdlib>

namespace monrd {
namespace {

static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "a 64-bit size is a size_t here");

// The modules ask for a few hundred bytes at most; a size beyond this is a broken request, and
// refusing it here keeps it from the C library (and from sanitizers that would end the process).
constexpr std::uint64_t kMaxBlock = std::uint64_t{1} << 30;

// The routine in A's first member. The flags are the host's: this runtime hands out the same
// zero-filled block whatever they ask for.
void *allocate_routine(void *allocator, std::uint64_t size, std::uint64_t /*flags*/)
{
    if (allocator == nullptr)
        return nullptr;
    return static_cast<AllocatorObject *>(allocator)->owner->allocate(size);
}

}  // namespace

Allocator::Allocator() noexcept : object_{allocate_routine, this} {}

Allocator::~Allocator()
{
    for (void *block : blocks_)
        std::free(block);
}

void *Allocator::allocate(std::uint64_t size) noexcept
{
    if (fail_next_.exchange(false, std::memory_order_relaxed))
        return nullptr;
    if (size > kMaxBlock)
        return nullptr;
    // A block of 0 bytes is still a distinct block, not a null that reads as failure.
    void *block = std::calloc(size == 0 ? 1 : static_cast<std::size_t>(size), 1);
    if (block == nullptr)
        return nullptr;
    try {
        std::lock_guard lock(mutex_);
        blocks_.push_back(block);
    } catch (...) {  // no room to list it: give nothing rather than a block nobody frees
        std::free(block);
        return nullptr;
    }
    count_.fetch_add(1, std::memory_order_relaxed);
    return block;
}

}  // namespace monrd

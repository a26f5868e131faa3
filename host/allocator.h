// The host allocator behind GCB_ALLOC. The modules call A's first member with A itself, a size
// and flags (0x2006), and never free: every block belongs to the HostBlock and goes with it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "contract/services.h"

namespace monrd {

class Allocator;

// Allocator object A as the modules see it: the allocate routine first, the owner after it.
struct AllocatorObject {
    host_allocate_fn allocate;
    Allocator *owner;
};
static_assert(offsetof(AllocatorObject, allocate) == 0);

class Allocator {
public:
    Allocator() noexcept;
    ~Allocator();
    Allocator(const Allocator &) = delete;
    Allocator &operator=(const Allocator &) = delete;

    AllocatorObject *object() noexcept { return &object_; }

    // A zero-filled block of at least size bytes (16-byte aligned), or null when memory or the
    // test switch says no, or the size is over 1 GiB.
    void *allocate(std::uint64_t size) noexcept;
    void fail_next() noexcept { fail_next_.store(true, std::memory_order_relaxed); }
    std::size_t count() const noexcept { return count_.load(std::memory_order_relaxed); }

private:
    AllocatorObject object_;
    std::atomic<bool> fail_next_{false};
    std::atomic<std::size_t> count_{0};
    mutable std::mutex mutex_;
    std::vector<void *> blocks_;  // guarded by mutex_
};

}  // namespace monrd

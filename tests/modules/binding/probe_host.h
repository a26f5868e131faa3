// A minimal host of the tests' own, independent of our runtime: a GCB laid out at the literal byte
// positions a module reads, whose vector slots all lead to one probe that records the selector,
// and whose allocator counts and can fail. Used to test the host binding on its own.
#pragma once

#include "contract/gcb_layout.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
// selector_probe.S: stores %rax in probe_last_selector, then jumps to probe_target.
void selector_probe();
extern uint64_t probe_last_selector;
extern void *probe_target;
}

namespace monrd::test {

class ProbeHost {
public:
    static constexpr int kVectors = HOST_VECTOR_COUNT;
    static constexpr int kSlots = HOST_SLOT_COUNT;

    ProbeHost()
    {
        for (int v = 0; v < kVectors; v++) {
            slots_[v].assign(kSlots, reinterpret_cast<void *>(&selector_probe));
            vectors_[v] = slots_[v].data();
            flags_[v] = 0xA5;
        }
        for (int i = 0; i < 256; i++)
            chartab_[i] = static_cast<unsigned char>(i);
        allocator_.routine = reinterpret_cast<void *>(&allocate);
        allocator_.owner = this;
        put(gcb_, 0, vectors_);
        put(gcb_, 8, flags_);
        put(gcb_, 48, chartab_);
        put(gcb_, 80, &allocator_);
        put(gcb_, 104, p_);
        put(p_, 24, x_);
        put(x_, 1104, t_);
        std::memcpy(gcb_ + 656, &handle, sizeof handle);
    }
    ~ProbeHost()
    {
        for (void *block : blocks)
            ::operator delete(block);
    }
    ProbeHost(const ProbeHost &) = delete;
    ProbeHost &operator=(const ProbeHost &) = delete;

    void *gcb() { return gcb_; }
    uint8_t flag(int v) const { return flags_[v]; }
    void set_flag(int v, uint8_t value) { flags_[v] = value; }
    void set_slot(int v, int s, void *routine) { slots_[v][s] = routine; }
    void set_transcoder(void *routine) { put(t_, 32, routine); }
    void set_handle(uint64_t value)
    {
        handle = value;
        std::memcpy(gcb_ + 656, &handle, sizeof handle);
    }

    uint64_t handle = 0x1122334455667788ull;
    int allocations = 0;
    bool fail_allocations = false;
    std::vector<uint64_t> sizes;
    std::vector<uint64_t> alloc_flags;
    std::vector<void *> blocks;

private:
    struct Allocator {
        void *routine;
        ProbeHost *owner;
    };

    static void put(void *record, size_t offset, const void *pointer)
    {
        std::memcpy(static_cast<unsigned char *>(record) + offset, &pointer, sizeof pointer);
    }
    static void *allocate(void *a, uint64_t size, uint64_t flags)
    {
        ProbeHost *self = static_cast<Allocator *>(a)->owner;
        self->allocations++;
        self->sizes.push_back(size);
        self->alloc_flags.push_back(flags);
        if (self->fail_allocations)
            return nullptr;
        void *block = ::operator new(size);
        std::memset(block, 0xCD, size);
        self->blocks.push_back(block);
        return block;
    }

    alignas(16) unsigned char gcb_[664] = {};
    void *vectors_[kVectors] = {};
    std::vector<void *> slots_[kVectors];
    uint8_t flags_[kVectors] = {};
    unsigned char chartab_[256] = {};
    Allocator allocator_ = {};
    alignas(8) unsigned char p_[32] = {};
    alignas(8) unsigned char x_[1112] = {};
    alignas(8) unsigned char t_[40] = {};
};

}  // namespace monrd::test

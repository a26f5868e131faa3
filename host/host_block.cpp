// The GCB and everything it points at. The block's bytes are the modules' view: pointers written
// at the positions of contract/gcb_layout.h, everything else zero. The records behind them (vector
// table, flag bytes, character table, allocator object, transcoder chain) live in State, which
// never moves once built.
#include "host/host_block.h"

#include <array>
#include <atomic>
#include <cstring>

#include "contract/gcb_layout.h"
#include "host/allocator.h"
#include "host/host_services.h"
#include "host/transcoder.h"

namespace monrd {
namespace {

// The records of the transcoder chain that lead to T. Only the pointer each is read for is
// filled; the other bytes are the host's and zero.
struct XcodeRoot {  // P
    std::uint8_t host0[XCODE_P_X];
    void *x;
};
static_assert(offsetof(XcodeRoot, x) == XCODE_P_X);

struct XcodeTable {  // X
    std::uint8_t host0[XCODE_X_T];
    void *t;
};
static_assert(offsetof(XcodeTable, t) == XCODE_X_T);

// The handle at GCB_TKHANDLE: "TKH" in the top bytes and a serial number, so that each
// HostBlock of a process has its own and none is 0.
std::uint64_t next_handle()
{
    static std::atomic<std::uint64_t> serial{0};
    return (std::uint64_t{0x544B48} << 40) | (serial.fetch_add(1, std::memory_order_relaxed) + 1);
}

template <class T>
void put(std::uint8_t *record, std::size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

void check_vector(int vector)
{
    if (vector < 0 || vector >= HostBlock::kVectors)
        throw HostError("no host vector " + std::to_string(vector) + " (there are " +
                        std::to_string(HostBlock::kVectors) + ")");
}

void check_slot(int vector, int slot)
{
    check_vector(vector);
    if (slot < 0 || slot >= HostBlock::kSlots)
        throw HostError("no host slot " + std::to_string(vector) + "/" + std::to_string(slot) +
                        " (a vector has " + std::to_string(HostBlock::kSlots) + " slots)");
}

}  // namespace

struct HostBlock::State {
    alignas(16) std::uint8_t gcb[GCB_SIZE] = {};
    alignas(16) std::uint8_t pidb[64] = {};  // the second anchor: nothing reads it
    std::array<std::array<Routine, kSlots>, kVectors> slots;
    std::array<void *, kVectors> vectors;
    std::array<std::uint8_t, kVectors> flags = {};
    std::array<unsigned char, 256> chartab;
    Allocator allocator;
    Transcoder transcoder;
    XcodeTable xcode_table = {};
    XcodeRoot xcode_root = {};
    std::uint64_t handle = next_handle();
};

HostBlock::HostBlock(std::string_view encoding) : state_(std::make_unique<State>())
{
    State &s = *state_;
    for (auto &vector : s.slots)
        vector.fill(&monrd_unexpected_service_entry);
    for (int v = 0; v < kVectors; ++v)
        s.vectors[static_cast<std::size_t>(v)] = s.slots[static_cast<std::size_t>(v)].data();
#define HOST_SERVICE(name, vector, slot, result, parameters) \
    set_slot(vector, slot, reinterpret_cast<Routine>(&monrd_host_##name));
#include "contract/services.def"
#undef HOST_SERVICE

    // Identity: every byte maps to itself, the digits and "A" to "F" among them.
    for (std::size_t i = 0; i < s.chartab.size(); ++i)
        s.chartab[i] = static_cast<unsigned char>(i);

    s.xcode_table.t = s.transcoder.object();
    s.xcode_root.x = &s.xcode_table;
    set_encoding(encoding);

    put(s.gcb, GCB_VECTORS, static_cast<void *>(s.vectors.data()));
    put(s.gcb, GCB_TSSVEC, static_cast<void *>(s.flags.data()));
    put(s.gcb, GCB_CHARTAB, static_cast<void *>(s.chartab.data()));
    put(s.gcb, GCB_ALLOC, static_cast<void *>(s.allocator.object()));
    put(s.gcb, GCB_XCODE, static_cast<void *>(&s.xcode_root));
    put(s.gcb, GCB_TKHANDLE, s.handle);
}

HostBlock::~HostBlock() = default;

void *HostBlock::gcb() noexcept { return state_->gcb; }

void *HostBlock::pidb() noexcept { return state_->pidb; }

std::uint64_t HostBlock::handle() const noexcept { return state_->handle; }

void HostBlock::set_slot(int vector, int slot, Routine routine)
{
    check_slot(vector, slot);
    // Null puts the slot back to the unexpected-service routine: a slot is never empty.
    if (routine == nullptr)
        routine = &monrd_unexpected_service_entry;
    auto &cell = state_->slots[static_cast<std::size_t>(vector)][static_cast<std::size_t>(slot)];
    std::atomic_ref<Routine>(cell).store(routine, std::memory_order_release);
}

HostBlock::Routine HostBlock::slot(int vector, int slot) const
{
    check_slot(vector, slot);
    auto &cell = state_->slots[static_cast<std::size_t>(vector)][static_cast<std::size_t>(slot)];
    return std::atomic_ref<Routine>(cell).load(std::memory_order_acquire);
}

std::uint8_t &HostBlock::flag(int vector)
{
    check_vector(vector);
    return state_->flags[static_cast<std::size_t>(vector)];
}

std::span<unsigned char, 256> HostBlock::character_table() noexcept { return state_->chartab; }

void HostBlock::set_encoding(std::string_view name) { state_->transcoder.set_encoding(name); }

std::string HostBlock::encoding() const { return state_->transcoder.encoding(); }

void HostBlock::fail_next_allocation() noexcept { state_->allocator.fail_next(); }

std::size_t HostBlock::allocation_count() const noexcept { return state_->allocator.count(); }

void *const *HostBlock::vector_table() const noexcept { return state_->vectors.data(); }

std::uint8_t *HostBlock::flag_bytes() noexcept { return state_->flags.data(); }

void *HostBlock::allocator_object() noexcept { return state_->allocator.object(); }

void *HostBlock::transcoder_chain() noexcept { return &state_->xcode_root; }

void *HostBlock::transcoder_object() noexcept { return state_->transcoder.object(); }

HostBlock::Routine HostBlock::unexpected_service() noexcept { return &monrd_unexpected_service_entry; }

}  // namespace monrd

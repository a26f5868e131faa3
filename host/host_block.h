// Our stand-in for the host: a global control block (GCB) laid out at the byte positions the
// modules read, with real services behind its vectors. One HostBlock is what a module is entered
// with (mcn_main(gcb(), pidb())). Everything a HostBlock hands out is safe to use from many
// threads at once; set-up calls (set_slot, set_encoding) are not meant to race with reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "contract/gcb_layout.h"

namespace monrd {

// A failure of the runtime's own set-up (a locale or encoding that cannot be had, a bad slot...).
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host's own missing value: a NaN whose bits differ from the modules' 0xFFFFFE0000000000,
// so that a result shows which path made it.
inline constexpr std::uint64_t kHostMissingBits = 0x7FF82E0000000000ull;

class HostBlock {
public:
    static constexpr int kVectors = HOST_VECTOR_COUNT;
    static constexpr int kSlots = HOST_SLOT_COUNT;
    using Routine = void (*)();

    // encoding: the host's text encoding for the transcoder ("UTF-8", "ISO-8859-15", ...).
    explicit HostBlock(std::string_view encoding = "UTF-8");
    ~HostBlock();
    HostBlock(const HostBlock &) = delete;
    HostBlock &operator=(const HostBlock &) = delete;

    void *gcb() noexcept;   // the anchor to hand to mcn_main
    void *pidb() noexcept;  // the second anchor
    std::uint64_t handle() const noexcept;  // the 8 bytes at GCB byte 656

    // Vector slots. Slots no service fills report "unexpected host service v/s" and fail.
    void set_slot(int vector, int slot, Routine routine);  // throws HostError when out of range
    Routine slot(int vector, int slot) const;
    std::uint8_t &flag(int vector);                          // the vector's flag byte

    std::span<unsigned char, 256> character_table() noexcept;

    // Transcoder encoding; may change between reads.
    void set_encoding(std::string_view name);  // throws HostError naming the encoding
    std::string encoding() const;

    // Allocator: blocks belong to this HostBlock and are freed with it.
    void fail_next_allocation() noexcept;  // test switch: the next allocation gives null
    std::size_t allocation_count() const noexcept;

    // What the GCB members point at, for tests that check the raw bytes against them.
    void *const *vector_table() const noexcept;  // GCB_VECTORS: kVectors pointers to kSlots slots
    std::uint8_t *flag_bytes() noexcept;         // GCB_TSSVEC: kVectors flag bytes
    void *allocator_object() noexcept;           // GCB_ALLOC: A, its allocate routine first
    void *transcoder_chain() noexcept;           // GCB_XCODE: P, P+24 -> X, X+1104 -> T
    void *transcoder_object() noexcept;          // T, its transcode routine at T+32

    // The routine in every slot no service fills (reports "unexpected host service v/s").
    static Routine unexpected_service() noexcept;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Locales, opened once per process and kept: a handle stays valid, and the item records it hands
// out stay unchanged, for the life of the process. Names are glibc locale names ("de_DE.UTF-8");
// a locale not installed on the machine is looked for in the folders of search_path
// (":"-separated), or when it is empty in locale_directory(), and else compiled once into the
// user's cache (locale_compiler.h). A name is opened once: a later
// open of the same name gets the same handle, whatever folders it names.
// Opening is a set-up call: a locale found in a locale folder is loaded with LOCPATH set for
// that one load, so do not open a new one while other threads load locales or read the
// environment. Handles and records are read lock-free from any thread. Throws HostError naming
// the locale.
//
// A compile takes seconds: notice, when given, is first told "compiling locale NAME for first
// use…", only when a compile runs (not when the cache already holds the locale).
using LocaleNotice = std::function<void(std::string_view message)>;
std::uint64_t open_locale(std::string_view name, std::string_view search_path = {},
                          const LocaleNotice &notice = {});
std::string locale_name(std::uint64_t handle);
std::string locale_codeset(std::uint64_t handle);   // e.g. "UTF-8"
// Where open_locale looks by default for a locale the system lacks, ":"-separated and made
// absolute: MONRD_LOCALE_PATH, else the package's locale folder.
std::string locale_directory();

// The host's standard numeric reader on the first w bytes of a field, as wzifmn runs it.
std::int32_t read_standard_numeric(const char *text, std::int32_t w, std::int32_t d, double *out);

}  // namespace monrd

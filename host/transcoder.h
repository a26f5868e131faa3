// The host's transcoder behind GCB_XCODE: one 16-bit code point to its bytes in the host's
// encoding. UTF-8 is encoded directly; any other encoding iconv knows is turned, once, into a
// table of all 65536 code points, so the read path never enters iconv (which is neither fast
// nor safe to share between threads). The encoding may change between reads: the current table
// is an atomic pointer, and every table stays alive until the HostBlock dies.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "contract/gcb_layout.h"
#include "contract/services.h"

namespace monrd {

class Transcoder;

// Transcoder object T: its first 32 bytes are the host's (zero here), the routine at T+32, the
// state it works on after it.
struct TranscoderObject {
    std::uint8_t host0[XCODE_T_ROUTINE];
    host_transcode_fn transcode;
    Transcoder *owner;
};
static_assert(offsetof(TranscoderObject, transcode) == XCODE_T_ROUTINE);

// Results of the transcode routine.
enum : std::int32_t {
    kTranscoded = 0,
    kNoRepresentation = 1,  // the encoding has no bytes for the code point (or it is a surrogate)
    kNoRoom = 2,            // the bytes do not fit the room given; nothing written
    kBadTranscodeCall = 3,  // not one 2-byte code unit, the 3 or the 0 missing, a null pointer
};

// The bytes of every code point in one encoding.
struct Encoding {
    std::string name;
    bool utf8 = false;                 // encoded directly; the table is empty
    std::vector<std::uint32_t> start;  // 65537 offsets into bytes: code point c is [start[c], start[c+1])
    std::vector<char> bytes;
};

class Transcoder {
public:
    Transcoder() noexcept;
    Transcoder(const Transcoder &) = delete;
    Transcoder &operator=(const Transcoder &) = delete;

    TranscoderObject *object() noexcept { return &object_; }

    void set_encoding(std::string_view name);  // throws HostError naming an unknown encoding
    std::string encoding() const;

    // The encoding the read path works with (null only before the first set_encoding).
    const Encoding *current() const noexcept { return current_.load(std::memory_order_acquire); }

    // The routine's work: code point to out, at most *room bytes; *room becomes the count.
    std::int32_t transcode(std::uint16_t code_point, char *out, std::int64_t *room) const noexcept;

private:
    TranscoderObject object_;
    std::atomic<const Encoding *> current_{nullptr};
    std::mutex mutex_;                               // set-up only
    std::vector<std::unique_ptr<Encoding>> tables_;  // every encoding set so far, guarded by mutex_
};

}  // namespace monrd

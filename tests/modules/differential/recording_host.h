// A host that writes down every call a module makes of it: each service call, with the arguments
// and the record contents it was given and what it answered, as one line of text. Two reads that
// leave the same lines behind made the same host calls in the same order.
//
// It is our runtime's host block with its services wrapped: locale items come from a real locale
// or from the case's own conventions, the numeric reader and the transcoder are the runtime's or
// fail, store or write what the case chose. Single-threaded: the current read is process state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/ifmcall.h"
#include "host/host_block.h"

namespace monrd::differential {

enum class NumericMode : uint8_t {
    Read,       // the runtime's numeric reader
    Fail,       // stores kFailedReadBits + the call's number and fails, every call
    FailFirst,  // the first call of a read fails as Fail does, the others read
    Store,      // stores a value picked by the parameter (NaN, -0, infinities...) and succeeds
};

enum class TranscodeMode : uint8_t {
    Utf8,           // the runtime's transcoder, in the host's encoding
    SingleByte,     // code points below 256 as one byte, every other one fails
    FailOnCall,     // the runtime's, but call (parameter % 4) of the read fails
    Filler,         // writes 1 + parameter % room bytes of 0xA0 and reports them
    NothingOnCall,  // the runtime's, but call (parameter % 4) succeeds with no byte written
};

enum class CharTable : uint8_t {
    Identity,   // every byte maps to itself
    LowerHex,   // "a" to "f" map to "A" to "F" as well
    Scrambled,  // "0" to "9" and "A" to "F" map to themselves, every other byte elsewhere
};

inline constexpr uint64_t kFailedReadBits = 0x7FF4'FA11'0000'0000ull;

// The six locale items a read asks for, in the order it asks: 157, 158, 160, 161, 168, 169.
inline constexpr int32_t kConventionItems[6] = {157, 158, 160, 161, 168, 169};

struct HostScenario {
    uint64_t locale = 0;                  // handed to the module in the record
    bool own_items = false;               // serve items below rather than the locale's
    std::optional<std::string> items[6];  // in kConventionItems order; none: the query fails
    NumericMode numeric = NumericMode::Read;
    uint8_t numeric_parameter = 0;
    TranscodeMode transcode = TranscodeMode::Utf8;
    uint8_t transcode_parameter = 0;
    CharTable chartab = CharTable::Identity;
    uint8_t chartab_parameter = 0;
};

class RecordingHost {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost &) = delete;
    RecordingHost &operator=(const RecordingHost &) = delete;

    void *gcb() { return block_.gcb(); }
    void *pidb() { return block_.pidb(); }
    void set_encoding(std::string_view name) { block_.set_encoding(name); }

    // One read on record: the host serves scenario; caller is the record the module was handed,
    // so that a call can say whether it got the caller's text and result or a copy.
    void begin(const HostScenario &scenario, const ifmcall *caller);
    std::vector<std::string> end();

    struct State;  // what the wrapped services see; one recording host at a time

private:
    HostBlock block_;
    std::unique_ptr<State> state_;
};

// Bytes as hexadecimal pairs, for the lines and for describing a case.
std::string hex(const void *bytes, size_t n);

}  // namespace monrd::differential

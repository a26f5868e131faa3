// The host the fuzz targets enter the modules with: a GCB of its own, laid out at the byte
// positions the modules read, whose services do what the fuzzer chose for the call (locale items
// that are empty, one byte, several bytes or fail; a transcoder and a numeric reader that may
// fail) and check, on every call a module makes, that the module keeps its side of each
// interface. A broken rule aborts at once, naming it, so libFuzzer keeps the input.
//
// Independent of our runtime on purpose: a fault it finds is the modules' and nothing else's.
// Fuzzing is single-threaded, so the current call's scenario is plain process state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contract/ifmcall.h"
#include "contract/services.h"

namespace monrd::fuzz {

[[noreturn]] void fail(const char *what);
inline void require(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

// The host's own missing value, which zfmmiss stores; it differs from the modules' pattern.
inline constexpr uint64_t kHostMissingBits = 0x7FF8'0D0D'0000'0001ull;
// What a failing wzifmn leaves in the result, so that a test can see it stayed.
inline constexpr uint64_t kFailedReadBits = 0x7FF4'FA11'0000'0000ull;

enum class NumericMode : uint8_t {
    Read,       // reads the field: [blanks] [sign] digits [. digits] [E [sign] digits] [blanks]
    Fail,       // stores kFailedReadBits + call number and fails, every call
    FailFirst,  // the first call of a read fails as Fail does, the second reads
    Store,      // stores a value picked by the parameter (NaN, -0, infinities...) and succeeds
};

enum class TranscodeMode : uint8_t {
    Utf8,        // the code point in UTF-8
    SingleByte,  // code points below 256 as one byte, every other one fails
    FailOnCall,  // UTF-8, but call number (parameter % 4) + 1 of the read fails
    Filler,      // writes 1 + parameter % room bytes of 0xA0 and reports them
};

enum class CharTable : uint8_t {
    Identity,   // every byte maps to itself
    LowerHex,   // "a" to "f" map to "A" to "F" as well
    Scrambled,  // digits and "A" to "F" map to themselves, every other byte elsewhere
};

// The six locale items a read asks for, in the order it asks: 157, 158, 160, 161, 168, 169.
inline constexpr int32_t kConventionItems[6] = {157, 158, 160, 161, 168, 169};

struct LocaleItem {
    bool fails = true;
    std::string text;  // for 168 and 169, the text wzrlchr converts
};

struct Scenario {
    uint64_t locale = 0x10CA1E;
    LocaleItem items[6];
    NumericMode numeric = NumericMode::Read;
    uint8_t numeric_parameter = 0;
    TranscodeMode transcode = TranscodeMode::Utf8;
    uint8_t transcode_parameter = 0;
    CharTable chartab = CharTable::Identity;
    uint8_t chartab_parameter = 0;
};

// What the host saw during one call of a module routine.
struct Observed {
    int wzsxglc_calls = 0;
    int wzrlchr_calls = 0;
    int wzifmn_calls = 0;
    int zfmmiss_calls = 0;
    int transcode_calls = 0;
    int32_t last_wzifmn_status = 0;
    uint64_t last_stored_bits = 0;  // what the last wzifmn call stored, when it stored
    bool stored = false;
    std::string wzifmn_texts[2];    // the w bytes each wzifmn call was given
};

// The comma-style reader's promises about the text it hands wzifmn, checked in the host.
enum class WzifmnCheck : uint8_t {
    None,
    CommaStyle,  // no ",$%) " on either call, no "(" and no leading "-"; no "-" on the second
};

class FuzzHost {
public:
    FuzzHost();
    FuzzHost(const FuzzHost &) = delete;
    FuzzHost &operator=(const FuzzHost &) = delete;

    void *gcb() { return gcb_.get(); }
    void *pidb() { return pidb_.get(); }

    // One call of a module routine on record: the host serves scenario and checks the record.
    void begin(const Scenario &scenario, ifmcall *record, WzifmnCheck check);
    const Observed &end();

    // Registration: blocks the allocator hands out stay allocated for the process.
    bool registering = true;

private:
    std::unique_ptr<unsigned char[]> gcb_, pidb_;
    std::unique_ptr<void *[]> vectors_;
    std::vector<std::unique_ptr<void *[]>> slots_;
    std::unique_ptr<uint8_t[]> flags_;
    std::unique_ptr<unsigned char[]> chartab_;
    std::unique_ptr<unsigned char[]> allocator_, xcode_p_, xcode_x_, xcode_t_;
};

// Opens a module of the build (dlopen, as a host loads it), enters it with host and returns the
// address of symbol in it; aborts, naming what failed, when it cannot.
void *enter_module(const char *name, FuzzHost &host);
void *module_symbol(const char *name, const char *symbol);

}  // namespace monrd::fuzz

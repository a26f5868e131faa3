// The one fake host of the tests and fuzz targets: a GCB of its own, laid out at the byte
// positions the modules read, every record a heap block of exactly its size, and services whose
// answers and faults the caller sets for each call of a module routine (a Scenario):
//
// - answers: its own (independent of our runtime, so that a fault found is the modules' and
//   nothing else's: a strict decimal reader, UTF-8, a plain integer reader) or the runtime's
//   (locale items of a real locale, the standard numeric reader, the transcoder in an encoding);
// - locale items: the scenario's own texts, any of them failing, or the locale's;
// - faults: the numeric reader failing or storing what the scenario says, the transcoder failing
//   or writing nothing on a chosen call, writing filler or one byte per code point, a character
//   table that maps other bytes onto the digits, the allocator failing, an xexit that returns;
// - checks: optionally, every service checks that the module keeps its side of the interface
//   and aborts naming the rule it broke ("host rule broken: ..."), as a fuzzer needs;
// - recording: optionally, every service call as one line of text with its arguments, the record
//   it was given and what it answered, so that two reads can be compared call by call.
//
// The services are plain C routines in the GCB's slots, so the host in use is process state: one
// FakeHost at a time, and reads from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/ifmcall.h"
#include "contract/services.h"

namespace monrd::fake {

// The six locale items a read asks for, in the order it asks: 157, 158, 160, 161, 168, 169.
inline constexpr int32_t kConventionItems[6] = {LCITEM_MON_DECIMAL_POINT, LCITEM_MON_THOUSANDS_SEP,
                                                LCITEM_POSITIVE_SIGN,     LCITEM_NEGATIVE_SIGN,
                                                LCITEM_P_SIGN_POSN,       LCITEM_N_SIGN_POSN};

// The missing value zfmmiss stores with the host's own answers; it differs from the modules' and
// from the runtime's, so that a result shows which path made it.
inline constexpr uint64_t kOwnMissingBits = 0x7FF8'0D0D'0000'0001ull;
// What a failing wzifmn call n leaves in the result unless the scenario says otherwise.
inline constexpr uint64_t kFailedReadBits = 0x7FF4'FA11'0000'0000ull;

enum class Answers : uint8_t {
    Own,      // the fake's own services, independent of our runtime
    Runtime,  // our runtime's services (monrd_host_*) and its transcoder
};

enum class Numeric : uint8_t {
    Read,       // the host's reader: Own, [blanks] [sign] digits [. digits] [E [sign] digits] [blanks]
    Fail,       // every call fails (failed_status, failed_store)
    FailFirst,  // the first call of a read fails as Fail does, the others read
    Store,      // stores stored_bits and succeeds
};

enum class Transcode : uint8_t {
    Host,           // the host's transcoder: Own, UTF-8; Runtime, the runtime's in its encoding
    SingleByte,     // code points below 256 as one byte, every other one fails
    FailOnCall,     // the host's, but call transcode_call (from 1; 0: every call) fails
    Filler,         // writes 1 + filler % room bytes of 0xA0 and reports them
    NothingOnCall,  // the host's, but call transcode_call succeeds with no byte written
};

enum class CharTable : uint8_t {
    Identity,   // every byte maps to itself
    LowerHex,   // "a" to "f" map to "A" to "F" as well
    Scrambled,  // "0" to "9" and "A" to "F" map to themselves, every other byte elsewhere
};

struct Scenario {
    uint64_t locale = 0x10CA1E;                // the record's locale handle, for the caller to use
    bool own_items = true;                     // false: the runtime's items of the locale
    std::optional<std::string> items[6];       // in kConventionItems order; none: the query fails
    int32_t failed_query_status = 3;           // what a failing query returns

    Numeric numeric = Numeric::Read;
    uint64_t stored_bits = 0;                  // Store
    int32_t failed_status = 0x51;              // failing call n (from 1) returns failed_status + n - 1
    // What failing call n (from 1) stores first; none: nothing. Calls past the second store
    // kFailedReadBits + n.
    std::optional<uint64_t> failed_store[2] = {kFailedReadBits + 1, kFailedReadBits + 2};

    Transcode transcode = Transcode::Host;
    int transcode_call = 1;   // FailOnCall, NothingOnCall
    uint8_t filler = 0;       // Filler
    int64_t overclaim = 0;    // added to the count of every call that succeeds: a host that lies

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
    std::vector<int32_t> items_asked;
    std::vector<int32_t> zfmmiss_d;          // d as each zfmmiss call saw it
    std::vector<uint16_t> code_points;       // each transcode call's code point
    std::vector<int64_t> rooms;              // and the room it was given
    int32_t last_wzifmn_status = 0;
    uint64_t last_stored_bits = 0;           // what the last wzifmn call stored, when it stored
    bool stored = false;
    std::string wzifmn_texts[2];             // the w bytes the first two wzifmn calls were given
    std::vector<std::string> lines;          // with Options::record: every call, in order
};

// The comma-style reader's promises about the text it hands wzifmn, checked in the host.
enum class WzifmnCheck : uint8_t {
    None,
    CommaStyle,  // no ",$%) " on either call, no "(" and no leading "-"; no "-" on the second
};

struct Options {
    Answers answers = Answers::Own;
    bool check_rules = false;   // abort on a broken rule of the interface
    bool record = false;        // write every call down as a line
    std::string_view encoding = "UTF-8";  // the runtime transcoder's, with Answers::Runtime
    // Keep the blocks the allocator hands out for the process rather than for the host, so that
    // a module's registration outlives it (a fuzz target's host lives to the end).
    bool keep_blocks = false;
};

class FakeHost {
public:
    explicit FakeHost(Options options = {});
    ~FakeHost();
    FakeHost(const FakeHost &) = delete;
    FakeHost &operator=(const FakeHost &) = delete;

    void *gcb();
    void *pidb();

    // One call of a module routine on record: the host serves scenario for record (the caller's
    // record, so that a service can tell the caller's text and result from a copy). Between
    // end() and the next begin() the services still answer, with the scenario last served.
    void begin(const Scenario &scenario, const ifmcall *record, WzifmnCheck check = WzifmnCheck::None);
    Observed end();
    const Observed &observed() const;

    // The transcoder's encoding with Answers::Runtime; may change between reads.
    void set_encoding(std::string_view name);

    // Registration: with check_rules, memory may be asked for only while registering is true.
    bool registering = true;
    void fail_next_allocation();
    size_t allocation_count() const;  // blocks handed out and still held

    // xexit: by default the runtime's (a fatal exit) with Answers::Runtime, a broken rule with
    // Answers::Own; with xexit_returns it comes back, and each call is counted.
    bool xexit_returns = false;
    struct Exit {
        int32_t code;
        int32_t zero;
    };
    std::vector<Exit> exits;

    // The host in use, for code that calls the services by name (named_services.cpp).
    static FakeHost *current();

    struct State;

private:
    std::unique_ptr<State> state_;
};

[[noreturn]] void fail(const char *what);  // "host rule broken: what", then abort
inline void require(bool condition, const char *what)
{
    if (!condition)
        fail(what);
}

// Bytes as hexadecimal pairs, for the lines and for describing a case.
std::string hex(const void *bytes, size_t n);

}  // namespace monrd::fake

/*
 * Wraps the runtime's host services so that every call a module makes leaves one line of text, and
 * two reads can be compared by their lines. The constructor puts the wrappers into the block's
 * service slots and swaps in a transcoder chain of its own; begin then loads a scenario, the
 * module runs, and end hands over the lines. The wrappers are plain C routines with no context
 * argument, so they find the scenario, counters and lines through one process-wide pointer. Each
 * describes its arguments before it answers and adds the answer afterwards, since a service may
 * write through those same pointers.
 */
#include "modules/differential/recording_host.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "contract/gcb_layout.h"
#include "contract/services.h"
#include "host/host_services.h"

namespace monrd::differential {

// The bytes 0x2C 0xE2 give "2C E2", and n of 0 gives an empty string. Reading them as unsigned
// keeps the shift of 0xE2 at 14; a signed char could index below the digit table.
std::string hex(const void *bytes, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto *p = static_cast<const unsigned char *>(bytes);
    std::string out;
    for (size_t i = 0; i < n; i++) {
        if (i > 0)
            out += ' ';
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

namespace {

// Strings must be passed as c_str(), because the values go through C varargs. The result holds at
// most 511 characters; snprintf cuts the rest.
std::string format(const char *pattern, auto... values)
{
    char line[512];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

// Comparing the bit pattern keeps what a comparison or a decimal print of doubles can lose: the
// sign of zero and the payload of a NaN.
uint64_t bits_of(const double *p)
{
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits;
}

// Copies the integer pattern directly, so a signalling NaN such as kFailedReadBits is never loaded
// as a double, which could turn it quiet.
void store_bits(double *p, uint64_t bits) { std::memcpy(p, &bits, sizeof bits); }

// The values NumericMode::Store picks from.
const uint64_t kStoredValues[] = {
    0x7FF8000000000000ull,  // quiet NaN
    0x8000000000000000ull,  // -0
    0x7FF0000000000000ull,  // +infinity
    0xFFF0000000000000ull,  // -infinity
    0x3FF8000000000000ull,  // 1.5
    0xC002000000000000ull,  // -2.25
    0xFFF8000000000001ull,  // NaN with the sign bit
    MONRD_MISSING_BITS,
};

}  // namespace

// The transcoder chain the recording host hands out in place of the runtime's: P+24 -> X,
// X+1104 -> T, T+32 -> the recording routine.
struct Chain {
    // Each array ends just after the pointer at its offset, the one field filled in; all other
    // bytes stay zero.
    alignas(8) unsigned char p[XCODE_P_X + 8] = {};
    alignas(8) unsigned char x[XCODE_X_T + 8] = {};
    alignas(8) unsigned char t[XCODE_T_ROUTINE + 8] = {};
};

struct RecordingHost::State {
    HostBlock *block = nullptr;
    HostScenario scenario;
    const char *caller_text = nullptr;  // the caller's record as it was handed over
    const double *caller_result = nullptr;
    std::vector<std::string> lines;
    // Modules receive pointers into the inner vectors. Growing the outer vector moves those
    // vectors but not their heap buffers, so earlier records stay valid until the next begin
    // clears them.
    std::vector<std::vector<unsigned char>> records;  // this read's locale item records
    int wzifmn_calls = 0;
    int transcode_calls = 0;
    Chain chain;
    void *runtime_transcoder = nullptr;
    host_transcode_fn runtime_transcode = nullptr;

    // The record's members a service sees, with the text and result said as where they point.
    std::string record_text(const ifmcall *call) const
    {
        // The caller's own text is told by its address alone. Any other non-null text is shown by
        // content when w is 1 to 64, so a rewritten copy can be compared although its address
        // means nothing.
        std::string text;
        if (call->text == caller_text)
            text = "caller's";
        else if (call->text == nullptr)
            text = "null";
        else if (call->w > 0 && call->w <= 64)
            text = "«" + hex(call->text, static_cast<size_t>(call->w)) + "»";
        else
            text = "elsewhere";
        std::string result = call->result == caller_result ? "caller's" : "elsewhere";
        // Every byte but the two pointers, so that a host byte changed shows too.
        unsigned char bytes[sizeof(ifmcall)];
        // Works on a copy, leaving the module's record untouched. Both pointers are zeroed because
        // their addresses may differ between two reads that otherwise behave alike.
        std::memcpy(bytes, call, sizeof bytes);
        std::memset(bytes + offsetof(ifmcall, text), 0, sizeof(call->text));
        std::memset(bytes + offsetof(ifmcall, result), 0, sizeof(call->result));
        return format("w=%d d=%d textlen=%d text=%s result=%s resultlen=%d locale=%" PRIx64
                      " flags=%02X bytes=%s",
                      call->w, call->d, call->textlen, text.c_str(), result.c_str(), call->resultlen,
                      call->locale, call->flags, hex(bytes, sizeof bytes).c_str());
    }
};

namespace {

RecordingHost::State *g_state = nullptr;

RecordingHost::State &state()
{
    if (g_state == nullptr) {
        std::fprintf(stderr, "recording host: a service called with no read on record\n");
        std::abort();
    }
    return *g_state;
}

// Builds the record a module reads: eight zero bytes, the length at 8, the text at 12, then a zero
// byte. For "," that is 14 bytes, with length 1 and the comma at 12. Null means the item is not
// one of the six or the scenario leaves it out.
const lcitem *own_item(RecordingHost::State &s, int32_t item)
{
    for (int k = 0; k < 6; k++) {
        if (kConventionItems[k] != item || !s.scenario.items[k])
            continue;
        const std::string &text = *s.scenario.items[k];
        std::vector<unsigned char> bytes(12 + text.size() + 1, 0);
        int32_t length = static_cast<int32_t>(text.size());
        std::memcpy(bytes.data() + 8, &length, 4);
        std::memcpy(bytes.data() + 12, text.data(), text.size());
        s.records.push_back(std::move(bytes));
        return reinterpret_cast<const lcitem *>(s.records.back().data());
    }
    return nullptr;
}

extern "C" int32_t recording_wzsxglc(uint64_t locale, int32_t item, const lcitem **out)
{
    RecordingHost::State &s = state();
    int32_t status;
    // With own items the locale is only logged, and a missing item answers 1 with *out left as it
    // was.
    if (s.scenario.own_items) {
        const lcitem *record = own_item(s, item);
        status = record == nullptr ? 1 : 0;
        if (record != nullptr && out != nullptr)
            *out = record;
    } else {
        status = monrd_host_wzsxglc(locale, item, out);
    }
    // An item with empty text ends the line at "text=", while a failed query shows "-", so the two
    // stay distinct.
    std::string text = status == 0 && out != nullptr && *out != nullptr
                           ? hex((*out)->text, static_cast<size_t>((*out)->length))
                           : "-";
    s.lines.push_back(format("wzsxglc locale=%" PRIx64 " item=%d out=%s -> %d text=%s", locale, item,
                             out == nullptr ? "null" : "given", status, text.c_str()));
    return status;
}

extern "C" int32_t recording_wzrlchr(const char *text, int32_t length, int32_t zero, int32_t *position,
                                     int64_t *value)
{
    RecordingHost::State &s = state();
    // A negative length is taken as zero-terminated text, so strlen finds how many bytes to show.
    std::string shown = text == nullptr ? "null"
                                        : hex(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    int32_t status = monrd_host_wzrlchr(text, length, zero, position, value);
    s.lines.push_back(format("wzrlchr text=«%s» length=%d zero=%d position=%s value=%s -> %d value=%" PRId64,
                             shown.c_str(), length, zero, position ? "given" : "null",
                             value ? "given" : "null", status, status == 0 && value ? *value : 0));
    return status;
}

extern "C" int32_t recording_wzifmn(ifmcall *call)
{
    RecordingHost::State &s = state();
    std::string line = "wzifmn " + s.record_text(call);
    // Counts from 0 within a read, so FailFirst fails number 0 and lets later calls through.
    int number = s.wzifmn_calls++;
    int32_t status;
    // The stored pattern carries the call number: the third failing call leaves 7FF4FA1100000002,
    // which shows which failure a result came from.
    auto fail = [&] {
        store_bits(call->result, kFailedReadBits + static_cast<uint64_t>(number));
        return 2;
    };
    switch (s.scenario.numeric) {
    case NumericMode::Fail: status = fail(); break;
    case NumericMode::FailFirst: status = number == 0 ? fail() : monrd_host_wzifmn(call); break;
    case NumericMode::Store:
        // The remainder keeps the index inside the eight values; parameter 9 picks index 1, which
        // is -0.
        store_bits(call->result, kStoredValues[s.scenario.numeric_parameter % 8]);
        status = 0;
        break;
    default: status = monrd_host_wzifmn(call); break;
    }
    line += format(" -> %d result=%016" PRIX64, status, bits_of(call->result));
    s.lines.push_back(line);
    return status;
}

// No scenario setting alters this service; the runtime's answer is passed on and recorded.
extern "C" int32_t recording_zfmmiss(ifmcall *call)
{
    RecordingHost::State &s = state();
    std::string line = "zfmmiss " + s.record_text(call);
    int32_t status = monrd_host_zfmmiss(call);
    line += format(" -> %d result=%016" PRIX64, status, bits_of(call->result));
    s.lines.push_back(line);
    return status;
}

// Aborts instead of returning, so a module that tries to exit ends the test process at once with
// the code printed.
extern "C" void recording_xexit(int32_t code, int32_t zero)
{
    std::fprintf(stderr, "recording host: xexit(%d, %d) during a read\n", code, zero);
    std::abort();
}

// On entry *room is the space available, on success the number of bytes written. The line takes
// the first value before the answer overwrites it.
extern "C" int32_t recording_transcode(void *t, const uint16_t *unit, int64_t unit_bytes, char *out, int64_t three,
                                       int64_t *room, int64_t zero)
{
    RecordingHost::State &s = state();
    int number = s.transcode_calls++;
    std::string line = format("transcode t=%s unit=%04X unit_bytes=%" PRId64 " three=%" PRId64 " room=%" PRId64
                              " zero=%" PRId64,
                              t == s.chain.t ? "host's" : "other", unit ? *unit : 0, unit_bytes, three,
                              room ? *room : -1, zero);
    int32_t status;
    uint8_t parameter = s.scenario.transcode_parameter;
    // Passes the saved runtime object rather than t, since the chain's own object holds nothing
    // but the recording routine.
    auto runtime = [&] { return s.runtime_transcode(s.runtime_transcoder, unit, unit_bytes, out, three, room, zero); };
    switch (s.scenario.transcode) {
    case TranscodeMode::SingleByte:
        // Unit 0x00E9 becomes the single byte E9, while 0x20AC answers 1. Both failures leave
        // *room unchanged.
        if (*unit > 0xFF) {
            status = 1;
        } else if (*room < 1) {
            status = 2;
        } else {
            out[0] = static_cast<char>(*unit);
            *room = 1;
            status = 0;
        }
        break;
    // Parameter 6 gives 6 % 4 = 2, so the third call of the read fails and the others reach the
    // runtime.
    case TranscodeMode::FailOnCall: status = number == parameter % 4 ? 1 : runtime(); break;
    case TranscodeMode::NothingOnCall:
        if (number == parameter % 4) {
            *room = 0;
            status = 0;
        } else {
            status = runtime();
        }
        break;
    case TranscodeMode::Filler:
        if (*room <= 0) {
            status = 2;
        } else {
            // Stays between 1 and *room: parameter 9 with room 4 writes 1 + 9 % 4 = 2 bytes. The
            // test above also keeps the divisor from being zero.
            int64_t n = 1 + parameter % *room;
            std::memset(out, 0xA0, static_cast<size_t>(n));
            *room = n;
            status = 0;
        }
        break;
    default: status = runtime(); break;
    }
    std::string written = status == 0 && *room >= 0 && *room <= 64 ? hex(out, static_cast<size_t>(*room)) : "-";
    line += format(" -> %d room=%" PRId64 " bytes=«%s»", status, *room, written.c_str());
    s.lines.push_back(line);
    return status;
}

void fill_chartab(std::span<unsigned char, 256> table, CharTable kind, uint8_t parameter)
{
    auto is_hex = [](int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    for (int c = 0; c < 256; c++) {
        unsigned char to = static_cast<unsigned char>(c);
        if (kind == CharTable::LowerHex && c >= 'a' && c <= 'f')
            to = static_cast<unsigned char>(c - 'a' + 'A');
        // Setting the low bit makes the mask non-zero, so every byte other than "0" to "9" and "A"
        // to "F" changes. It may land on a digit: with parameter 0, "G" (0x47) maps to "F" (0x46).
        if (kind == CharTable::Scrambled && !is_hex(c))
            to = static_cast<unsigned char>(c ^ (parameter | 1));
        table[static_cast<size_t>(c)] = to;
    }
}

void put_pointer(void *record, size_t offset, const void *value) { std::memcpy(static_cast<unsigned char *>(record) + offset, &value, sizeof value); }

void *pointer_at(const void *record, size_t offset)
{
    void *value;
    std::memcpy(&value, static_cast<const unsigned char *>(record) + offset, sizeof value);
    return value;
}

}  // namespace

RecordingHost::RecordingHost() : state_(std::make_unique<State>())
{
    State &s = *state_;
    s.block = &block_;
// Expands once per entry of services.def, so a service listed there without a matching recording_
// function does not compile.
#define HOST_SERVICE(name, vector, slot, result, parameters) \
    block_.set_slot(vector, slot, reinterpret_cast<HostBlock::Routine>(&recording_##name));
#include "contract/services.def"
#undef HOST_SERVICE
    // Saved before the block is pointed at the recording chain, so the modes that fall back on the
    // runtime can still reach its transcoder.
    s.runtime_transcoder = block_.transcoder_object();
    s.runtime_transcode = reinterpret_cast<host_transcode_fn>(pointer_at(s.runtime_transcoder, XCODE_T_ROUTINE));
    put_pointer(s.chain.p, XCODE_P_X, s.chain.x);
    put_pointer(s.chain.x, XCODE_X_T, s.chain.t);
    // A function pointer does not convert implicitly to the const void * that put_pointer takes,
    // so its bytes are copied from a variable.
    host_transcode_fn routine = &recording_transcode;
    std::memcpy(s.chain.t + XCODE_T_ROUTINE, &routine, sizeof routine);
    put_pointer(block_.gcb(), GCB_XCODE, s.chain.p);
    // Registration, before any read is on record, is served with no scenario.
    g_state = &s;
}

// Clears the pointer only if it is still this host's, leaving another host's state in place.
RecordingHost::~RecordingHost()
{
    if (g_state == state_.get())
        g_state = nullptr;
}

// Must run before each recorded read. It restarts the call counters the modes depend on and frees
// the previous read's item records, so no module may still hold them. Of the caller's record only
// the two addresses are kept, for comparison.
void RecordingHost::begin(const HostScenario &scenario, const ifmcall *caller)
{
    State &s = *state_;
    s.scenario = scenario;
    s.caller_text = caller->text;
    s.caller_result = caller->result;
    s.lines.clear();
    s.records.clear();
    s.wzifmn_calls = 0;
    s.transcode_calls = 0;
    fill_chartab(block_.character_table(), scenario.chartab, scenario.chartab_parameter);
    g_state = &s;
}

// Moves the lines out, so it yields them once per begin. The state stays current, and calls made
// afterwards are still served under the same scenario.
std::vector<std::string> RecordingHost::end()
{
    return std::move(state_->lines);
}

}  // namespace monrd::differential

// The whole read path of both modules: one call of any input format, reached through its
// module's routine block, on a field, record and locale that the fuzzer chooses, with a host
// whose services may fail (support/fake_host/fake_host.h, checking every rule). After every call
// the record, the field and the result must show only what a read may do to them.
//
// Input layout: support/fake_host/fuzz_scenario.h (the differential target reads the same).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "contract/family_records.h"
#include "fuzz/fuzz_modules.h"
#include "fuzz/guarded.h"
#include "support/currencies.h"
#include "support/fake_host/fuzz_scenario.h"

using namespace monrd::fuzz;
using namespace monrd::fake;
using monrd::test::kCurrencies;
using monrd::test::kInputFormats;

namespace {

constexpr uint64_t kResultBefore = 0x0123456789ABCDEFull;  // a plain double: "not written"
// Differs from 8, the length the checks expect after a wzifmn call, so an untouched resultlen can
// be told from one that was set.
constexpr int32_t kResultlenBefore = 0x5EEDBEEF;
constexpr unsigned char kHostByte = 0x3C;  // the record bytes that are the host's alone

FakeHost *g_host = nullptr;
// Indexed by the input's format number: monrdloc's routines fill the first kCurrencies places and
// monrdint's the next kCurrencies. The checks after the call rely on this split to know which
// module ran.
input_format_fn g_routines[kInputFormats];

// Gets a module's routines through its family entry, which is exported under the module's own
// name, and copies kCurrencies pointers to into. Each step is required to succeed, so a broken
// registration stops the run before the first input.
void register_family(const char *module, input_format_fn *into)
{
    enter_module(module, *g_host);
    auto entry = reinterpret_cast<void *(*)(int32_t)>(module_symbol(module, module));
    // The item count is checked here because the loop below takes exactly kCurrencies routines
    // from a block whose own length it does not test.
    auto *items = static_cast<item_block *>(entry(FAMILY_ITEMS));
    require(items != nullptr && items->count == kCurrencies,
            "family entry: request 1 gave no item block of one item per listed currency");
    auto *routines = static_cast<routine_block *>(entry(FAMILY_ROUTINES));
    require(routines != nullptr, "family entry: request 2 gave no routine block");
    for (int k = 0; k < kCurrencies; k++) {
        require(routines->routines[k] != nullptr, "family entry: a null routine");
        into[k] = routines->routines[k];
    }
}

// Results are compared as bits, not as doubles: a NaN never equals itself, and +0 and -0 would
// compare equal.
uint64_t bits_of(const unsigned char *p)
{
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits;
}

// Subtracts from 0.0 instead of flipping the sign bit, so a zero of either sign gives +0, where
// unary minus would turn +0 into -0. 12.5 gives -12.5.
uint64_t negated(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    v = 0.0 - v;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

bool is_nan(uint64_t bits)
{
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return std::isnan(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_host = new FakeHost(fuzz_host_options());
    register_family("monrdloc", g_routines);
    register_family("monrdint", g_routines + kCurrencies);
    g_host->registering = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzRead read = read_from_fuzz_input(data, size);
    const Scenario &scenario = read.host;
    int format = read.format;
    int32_t w = read.w;
    int32_t d = read.d;
    uint8_t flags = read.flags;
    auto field_bytes = std::span(reinterpret_cast<const uint8_t *>(read.field.data()), read.field.size());
    // The scenario may give a textlen of its own, even a negative one; without it the length is
    // the field's real size.
    int32_t textlen = read.textlen ? *read.textlen : static_cast<int32_t>(read.field.size());
    ExactBytes field(field_bytes);

    Guarded record_block(sizeof(ifmcall));
    Guarded result_block(sizeof(double));
    // The fill comes before the members are set, so whatever is not assigned below keeps a known
    // byte that the later comparison can check.
    std::memset(record_block.data(), kHostByte, sizeof(ifmcall));
    auto *call = reinterpret_cast<ifmcall *>(record_block.data());
    call->w = w;
    call->d = d;
    call->text = field.data();
    call->textlen = textlen;
    call->result = reinterpret_cast<double *>(result_block.data());
    call->resultlen = kResultlenBefore;
    call->locale = scenario.locale;
    call->flags = flags;
    std::memcpy(result_block.data(), &kResultBefore, sizeof kResultBefore);
    // Taken once every member is set and before the routine runs, so any difference found
    // afterwards was made by the call.
    unsigned char before[sizeof(ifmcall)];
    std::memcpy(before, call, sizeof before);

    // The host observes the call between begin and end; the counts and stored bits checked below
    // come from what end returns.
    g_host->begin(scenario, call, WzifmnCheck::CommaStyle);
    int32_t status = g_routines[format](call);
    const Observed seen = g_host->end();

    // Memory: nothing written outside the result and the record's d and resultlen.
    require(record_block.canaries_intact(), "a byte next to the record changed");
    require(result_block.canaries_intact(), "a byte next to the result changed");
    require(field.same(), "the field's bytes changed");
    const auto *after = reinterpret_cast<const unsigned char *>(call);
    for (size_t i = 0; i < sizeof(ifmcall); i++) {
        // The two open ranges run from d to text and from resultlen to host40, so any padding
        // behind those members counts as changeable too.
        bool may_change = (i >= offsetof(ifmcall, d) && i < offsetof(ifmcall, text)) ||
                          (i >= offsetof(ifmcall, resultlen) && i < offsetof(ifmcall, host40));
        require(may_change || after[i] == before[i], "a record byte outside d and resultlen changed");
    }

    // The read's course, as the record and the host saw it.
    require(status == 0 || status == 1, "a status other than 0 or 1");
    // For a textlen of 0 or more, status 1 must mean exactly an empty field; a negative textlen
    // may give either status.
    require(textlen >= 0 ? status == (textlen == 0 ? 1 : 0) : true, "status 1 is for an empty field only");
    require(seen.wzsxglc_calls == 6, "not all six locale items asked for");
    // Items 4 and 5 are the number items; each one present adds 1, so 0, 1 or 2 calls are
    // expected.
    int numbers_found = scenario.items[4].has_value() + scenario.items[5].has_value();
    require(seen.wzrlchr_calls == numbers_found, "wzrlchr not called once for each number item found");
    if (format >= kCurrencies)
        require(seen.transcode_calls == 0, "monrdint used the transcoder");
    uint64_t result = bits_of(result_block.data());
    if (status == 1) {
        require(seen.zfmmiss_calls == 1 && seen.wzifmn_calls == 0 && seen.transcode_calls == 0,
                "an empty field did more than ask zfmmiss");
        require(call->d == d && call->resultlen == kResultlenBefore, "an empty field changed d or resultlen");
        require(result == kOwnMissingBits, "an empty field's result is not the host's missing value");
        return 0;
    }
    require(seen.zfmmiss_calls == 0, "zfmmiss called for a field that is not empty");
    require(call->d == d || call->d == 0, "d is neither the caller's nor 0");
    // The read ended before the number reader was reached, so there is no stored value to compare
    // with, and resultlen must still hold its marker.
    if (seen.wzifmn_calls == 0) {
        require(call->resultlen == kResultlenBefore, "resultlen set without a wzifmn call");
        require(result == kResultBefore || result == MONRD_MISSING_BITS,
                "without a wzifmn call the result is neither untouched nor the missing value");
        return 0;
    }
    require(call->resultlen == 8, "resultlen is not 8 after a wzifmn call");
    if (seen.last_wzifmn_status == 0) {
        // The sign is handled outside wzifmn, so a stored 12.5 may end as 12.5 or -12.5. A stored
        // NaN has to come through bit for bit, as negation is not accepted for it.
        uint64_t stored = seen.last_stored_bits;
        require(result == stored || (!is_nan(stored) && result == negated(stored)),
                "the result is neither what wzifmn stored nor its negation");
    } else {
        require(result == (seen.stored ? seen.last_stored_bits : MONRD_MISSING_BITS),
                "after a failed read the result is not what wzifmn left");
    }
    return 0;
}

// The whole read path of both modules: one call of any of the 80 input formats, reached through
// its module's routine block, on a field, record and locale that the fuzzer chooses, with a
// host whose services may fail (fuzz_host.h). After every call the record, the field and the
// result must show only what a read may do to them.
//
// Input layout:
//   byte 0   input format: value % 80 (0-39 NLMNL in item order, 40-79 NLMNI)
//   byte 1   w, signed            byte 2   d, signed            byte 3   flags
//   byte 4   textlen, signed: 0 or more takes that many of the field's bytes (at most 64);
//            a negative value is passed as it stands (-128 as INT32_MIN)
//   byte 5   host: bits 0-1 wzifmn mode, 2-3 transcoder mode, 4-5 character table
//   byte 6   wzifmn parameter      byte 7   transcoder and character table parameter
//   then     the six locale items 157, 158, 160, 161, 168, 169: a byte L, then L % 8 bytes of
//            text; with bit 7 of L set the query fails (and no text follows)
//   the rest the field's bytes (the first 64)
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_host.h"
#include "fuzz/guarded.h"
#include "contract/family_records.h"

using namespace monrd::fuzz;

namespace {

constexpr size_t kFieldMax = 64;
constexpr uint64_t kResultBefore = 0x0123456789ABCDEFull;  // a plain double: "not written"
constexpr int32_t kResultlenBefore = 0x5EEDBEEF;
constexpr unsigned char kHostByte = 0x3C;  // the record bytes that are the host's alone

FuzzHost *g_host = nullptr;
input_format_fn g_routines[80];

void register_family(const char *module, input_format_fn *into)
{
    enter_module(module, *g_host);
    auto entry = reinterpret_cast<void *(*)(int32_t)>(module_symbol(module, module));
    auto *items = static_cast<item_block *>(entry(FAMILY_ITEMS));
    require(items != nullptr && items->count == 40, "family entry: request 1 gave no item block of 40");
    auto *routines = static_cast<routine_block *>(entry(FAMILY_ROUTINES));
    require(routines != nullptr, "family entry: request 2 gave no routine block");
    for (int k = 0; k < 40; k++) {
        require(routines->routines[k] != nullptr, "family entry: a null routine");
        into[k] = routines->routines[k];
    }
}

uint64_t bits_of(const unsigned char *p)
{
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits;
}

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

Scenario read_scenario(Input &in)
{
    Scenario s;
    uint8_t host = in.byte();
    s.numeric = static_cast<NumericMode>(host & 3);
    s.transcode = static_cast<TranscodeMode>(host >> 2 & 3);
    s.chartab = static_cast<CharTable>((host >> 4 & 3) % 3);
    s.numeric_parameter = in.byte();
    s.transcode_parameter = s.chartab_parameter = in.byte();
    for (LocaleItem &item : s.items) {
        // Past the end of the input every query fails.
        if (in.left() == 0)
            break;
        uint8_t length = in.byte();
        item.fails = (length & 0x80) != 0;
        if (item.fails)
            continue;
        auto text = in.take(length % 8);
        item.text.assign(reinterpret_cast<const char *>(text.data()), text.size());
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_host = new FuzzHost;
    register_family("monrdloc", g_routines);
    register_family("monrdint", g_routines + 40);
    g_host->registering = false;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in(data, size);
    int format = in.byte() % 80;
    int32_t w = in.signed_byte();
    int32_t d = in.signed_byte();
    uint8_t flags = in.byte();
    int8_t textlen_choice = in.signed_byte();
    Scenario scenario = read_scenario(in);
    auto rest = in.rest(kFieldMax);

    int32_t textlen;
    std::span<const uint8_t> field_bytes = rest;
    if (textlen_choice < 0) {
        textlen = textlen_choice == -128 ? INT32_MIN : textlen_choice;
    } else {
        size_t n = static_cast<size_t>(textlen_choice) < rest.size() ? static_cast<size_t>(textlen_choice) : rest.size();
        field_bytes = rest.first(n);
        textlen = static_cast<int32_t>(n);
    }
    ExactBytes field(field_bytes);

    Guarded record_block(sizeof(ifmcall));
    Guarded result_block(sizeof(double));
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
    unsigned char before[sizeof(ifmcall)];
    std::memcpy(before, call, sizeof before);

    g_host->begin(scenario, call, WzifmnCheck::CommaStyle);
    int32_t status = g_routines[format](call);
    const Observed &seen = g_host->end();

    // Memory: nothing written outside the result and the record's d and resultlen.
    require(record_block.canaries_intact(), "a byte next to the record changed");
    require(result_block.canaries_intact(), "a byte next to the result changed");
    require(field.same(), "the field's bytes changed");
    const auto *after = reinterpret_cast<const unsigned char *>(call);
    for (size_t i = 0; i < sizeof(ifmcall); i++) {
        bool may_change = (i >= offsetof(ifmcall, d) && i < offsetof(ifmcall, text)) ||
                          (i >= offsetof(ifmcall, resultlen) && i < offsetof(ifmcall, host40));
        require(may_change || after[i] == before[i], "a record byte outside d and resultlen changed");
    }

    // The read's course, as the record and the host saw it.
    require(status == 0 || status == 1, "a status other than 0 or 1");
    require(textlen >= 0 ? status == (textlen == 0 ? 1 : 0) : true, "status 1 is for an empty field only");
    require(seen.wzsxglc_calls == 6, "not all six locale items asked for");
    int numbers_found = !scenario.items[4].fails + !scenario.items[5].fails;
    require(seen.wzrlchr_calls == numbers_found, "wzrlchr not called once for each number item found");
    if (format >= 40)
        require(seen.transcode_calls == 0, "monrdint used the transcoder");
    uint64_t result = bits_of(result_block.data());
    if (status == 1) {
        require(seen.zfmmiss_calls == 1 && seen.wzifmn_calls == 0 && seen.transcode_calls == 0,
                "an empty field did more than ask zfmmiss");
        require(call->d == d && call->resultlen == kResultlenBefore, "an empty field changed d or resultlen");
        require(result == kHostMissingBits, "an empty field's result is not the host's missing value");
        return 0;
    }
    require(seen.zfmmiss_calls == 0, "zfmmiss called for a field that is not empty");
    require(call->d == d || call->d == 0, "d is neither the caller's nor 0");
    if (seen.wzifmn_calls == 0) {
        require(call->resultlen == kResultlenBefore, "resultlen set without a wzifmn call");
        require(result == kResultBefore || result == MONRD_MISSING_BITS,
                "without a wzifmn call the result is neither untouched nor the missing value");
        return 0;
    }
    require(call->resultlen == 8, "resultlen is not 8 after a wzifmn call");
    if (seen.last_wzifmn_status == 0) {
        uint64_t stored = seen.last_stored_bits;
        require(result == stored || (!is_nan(stored) && result == negated(stored)),
                "the result is neither what wzifmn stored nor its negation");
    } else {
        require(result == (seen.stored ? seen.last_stored_bits : MONRD_MISSING_BITS),
                "after a failed read the result is not what wzifmn left");
    }
    return 0;
}

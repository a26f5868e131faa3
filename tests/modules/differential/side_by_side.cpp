/*
 * Loads shipped and reference builds of the two modules, reads a case through one of each, and
 * words the first difference as text. The constructor opens and starts all four modules, so a bad
 * directory or a missing export ends the process before a case runs. After that, compare calls run
 * twice on the same case, reference first, and each run builds a new record, result cell and field
 * around the one shared host. What a read left is reduced to strings, bits and flags in an
 * Outcome, so nothing compared later points into memory that has gone.
 */
#include "modules/differential/side_by_side.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contract/image_records.h"
#include "fuzz/guarded.h"
#include "support/fake_host/fuzz_scenario.h"

namespace monrd::differential {
namespace {

constexpr uint64_t kResultBefore = 0x0123456789ABCDEFull;  // a plain double: "not written"
// Both runs start from this value, so a resultlen written by just one side shows up in the
// record's bytes.
constexpr int32_t kResultlenBefore = 0x5EEDBEEF;
constexpr unsigned char kHostByte = 0x3C;  // the record bytes that are the host's alone


[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "side by side: %s\n", what.c_str());
    std::abort();
}

std::string routine_name(int routine)
{
    if (routine == kZifmcma)
        return "zifmcma";
    // The quotient picks the family and the remainder the currency: routine kCurrencies + 2 is
    // NLMNI with the third code in the list.
    return std::string(routine < kCurrencies ? "NLMNL" : "NLMNI") + monrd::test::kCurrencyCodes[routine % kCurrencies];
}

std::string record_after(const ifmcall *call, const char *text, const double *result)
{
    unsigned char bytes[sizeof(ifmcall)];
    std::memcpy(bytes, call, sizeof bytes);
    // Each run has its own blocks, so these two addresses may differ between equal reads. They are
    // zeroed in the copy, and the text returned says in words whether each still points where the
    // caller set it.
    std::memset(bytes + offsetof(ifmcall, text), 0, sizeof(call->text));
    std::memset(bytes + offsetof(ifmcall, result), 0, sizeof(call->result));
    return std::string("text=") + (call->text == text ? "caller's" : "ELSEWHERE") +
           " result=" + (call->result == result ? "caller's" : "ELSEWHERE") + " bytes=" + hex(bytes, sizeof bytes);
}

}  // namespace

std::string describe(const Case &c)
{
    const Scenario &h = c.host;
    std::string items;
    for (int k = 0; k < 6; k++)
        items += std::to_string(monrd::fake::kConventionItems[k]) + "=" + (h.items[k] ? "«" + hex(h.items[k]->data(), h.items[k]->size()) + "»" : "fails") + " ";
    char line[256];
    // Only the short parts go through the fixed buffer; the field's hex can be of any length and
    // is appended to the string afterwards.
    std::snprintf(line, sizeof line, "%s w=%d d=%d flags=%02X textlen=%s field=«", routine_name(c.routine).c_str(), c.w,
                  c.d, c.flags, c.textlen ? std::to_string(*c.textlen).c_str() : "its length");
    std::string out = line + hex(c.field.data(), c.field.size()) + "» locale=" + std::to_string(h.locale);
    out += h.own_items ? " items: " + items : " (its own items) ";
    out += "numeric=" + std::to_string(static_cast<int>(h.numeric)) + "/" + hex(&h.stored_bits, 8);
    out += " transcode=" + std::to_string(static_cast<int>(h.transcode)) + "/call " + std::to_string(h.transcode_call) +
           "/filler " + std::to_string(h.filler);
    out += " chartab=" + std::to_string(static_cast<int>(h.chartab)) + "/" + std::to_string(h.chartab_parameter);
    return out;
}

Case case_from_fuzz_input(const uint8_t *data, size_t size)
{
    monrd::fake::FuzzRead read = monrd::fake::read_from_fuzz_input(data, size);
    Case c;
    c.routine = read.format;
    c.w = read.w;
    c.d = read.d;
    c.flags = read.flags;
    c.textlen = read.textlen;
    c.field = std::move(read.field);
    c.host = read.host;
    return c;
}

SideBySide::Module SideBySide::open(const char *dir, const char *name)
{
    std::string path = std::string(dir) + "/" + name + ".so";
    Module m;
    // RTLD_LOCAL keeps the names these modules have in common, such as mcn_main and zifmcma, from
    // resolving across them. RTLD_NOW makes an unresolved function fail here and not in the middle
    // of a read.
    m.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.handle == nullptr)
        fail("cannot open " + path + ": " + dlerror());
    auto symbol = [&](const char *s) {
        void *p = dlsym(m.handle, s);
        if (p == nullptr)
            fail(path + " does not export " + s);
        return p;
    };
    // The module gets the host's two blocks before anything else in it is called. The family
    // function looked up next carries the file's own name, so monrdloc.so has to export monrdloc.
    reinterpret_cast<module_entry_fn>(symbol("mcn_main"))(host_.gcb(), host_.pidb());
    auto family = reinterpret_cast<void *(*)(int32_t)>(symbol(name));
    auto *block = static_cast<const routine_block *>(family(FAMILY_ROUTINES));
    if (block == nullptr)
        fail(path + " gave no routine block");
    for (int k = 0; k < kCurrencies; k++)
        m.routines[k] = block->routines[k];
    m.zifmcma = reinterpret_cast<input_format_fn>(symbol("zifmcma"));
    return m;
}

SideBySide::SideBySide(const char *fast_dir, const char *reference_dir)
{
    // The order matters: run indexes these modules by routine / kCurrencies, so NLMNL must be 0
    // and NLMNI 1.
    const char *names[2] = {"monrdloc", "monrdint"};
    for (int i = 0; i < 2; i++) {
        fast_[i] = open(fast_dir, names[i]);
        reference_[i] = open(reference_dir, names[i]);
        // Two copies of one file would compare a module with itself and find nothing.
        if (fast_[i].handle == reference_[i].handle || fast_[i].zifmcma == reference_[i].zifmcma)
            fail(std::string("the shipped and the reference ") + names[i] + " are one module");
    }
}

SideBySide::~SideBySide()
{
    // This body runs before the members are destroyed, so the modules are unloaded while host_
    // still exists.
    for (Module *m : {&fast_[0], &fast_[1], &reference_[0], &reference_[1]})
        dlclose(m->handle);
}

Outcome SideBySide::run(const Case &c, bool reference)
{
    Module *modules = reference ? reference_ : fast_;
    // kZifmcma is tested first because it lies past the last input format and its quotient would
    // index beyond the two modules. The comma reader is taken from monrdloc.
    input_format_fn routine = c.routine == kZifmcma ? modules[0].zifmcma
                                                    : modules[c.routine / kCurrencies].routines[c.routine % kCurrencies];

    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t *>(c.field.data()), c.field.size());
    monrd::fuzz::ExactBytes field(bytes);
    monrd::fuzz::Guarded record_block(sizeof(ifmcall));
    monrd::fuzz::Guarded result_block(sizeof(double));
    // The whole record is filled before its fields are set, so bytes not assigned below, padding
    // included, are the same in both runs and a stray write to them shows.
    std::memset(record_block.data(), kHostByte, sizeof(ifmcall));
    auto *call = reinterpret_cast<ifmcall *>(record_block.data());
    call->w = c.w;
    call->d = c.d;
    call->text = field.data();
    // A length given by the case may disagree with the bytes the field holds, or be negative; it
    // is passed on as it is.
    call->textlen = c.textlen ? *c.textlen : static_cast<int32_t>(c.field.size());
    call->result = reinterpret_cast<double *>(result_block.data());
    call->resultlen = kResultlenBefore;
    call->locale = c.host.locale;
    call->flags = c.flags;
    std::memcpy(result_block.data(), &kResultBefore, sizeof kResultBefore);

    // begin and end bracket the routine, so the calls taken below belong to this read alone.
    host_.begin(c.host, call);
    Outcome out;
    out.status = routine(call);
    out.calls = host_.end().lines;
    out.record = record_after(call, field.data(), reinterpret_cast<double *>(result_block.data()));
    // The result is kept as bits, not as a double: two equal NaNs compare equal, while 0.0 and
    // -0.0 differ.
    std::memcpy(&out.result, result_block.data(), sizeof out.result);
    out.field_intact = field.same() && record_block.canaries_intact() && result_block.canaries_intact();
    return out;
}

std::string SideBySide::compare(const Case &c)
{
    Outcome want = run(c, true);
    Outcome got = run(c, false);
    std::string where;
    // The longer list sets the count, so an extra call at the end is caught: with three calls
    // against two, the third is compared with "(no call)".
    size_t calls = want.calls.size() > got.calls.size() ? want.calls.size() : got.calls.size();
    for (size_t i = 0; i < calls && where.empty(); i++) {
        const char *none = "(no call)";
        const std::string &a = i < want.calls.size() ? want.calls[i] : none;
        const std::string &b = i < got.calls.size() ? got.calls[i] : none;
        if (a != b)
            where = "host call " + std::to_string(i + 1) + ":\n  reference: " + a + "\n  read path: " + b;
    }
    // From here on each check is skipped once where is filled, so only the earliest difference is
    // reported.
    if (where.empty() && want.status != got.status)
        where = "status: reference " + std::to_string(want.status) + ", read path " + std::to_string(got.status);
    if (where.empty() && want.record != got.record)
        where = "record afterwards:\n  reference: " + want.record + "\n  read path: " + got.record;
    if (where.empty() && want.result != got.result)
        where = "result: reference " + hex(&want.result, 8) + ", read path " + hex(&got.result, 8);
    // The two flags are compared with each other, so this speaks when exactly one side wrote out
    // of bounds, and the side whose flag is false is named.
    if (where.empty() && want.field_intact != got.field_intact)
        where = std::string("memory around the read: ") + (got.field_intact ? "the reference" : "the read path") +
                " wrote the field or next to the record or result";
    if (where.empty())
        return {};
    return describe(c) + "\n" + where;
}

}  // namespace monrd::differential

// The tracing routines. They run inside a module's call, below frames built without exceptions,
// so nothing may escape them: a record that cannot be kept marks the trace incomplete.
#include "api/trace.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "contract/gcb_layout.h"
#include "host/host_services.h"

namespace monrd::detail {
namespace {

thread_local Trace *t_trace = nullptr;
thread_local Probe *t_probe = nullptr;

// Bytes of a numeric reader's text kept in a trace; the modules hand over at most 32.
constexpr std::int32_t kMaxTracedText = 256;

// The transcode routine the tracing one passes calls on. Every host block of this runtime puts
// the same routine in its transcoder object, so one pointer serves them all.
std::atomic<host_transcode_fn> g_host_transcode{nullptr};

void set_item(lcitem &item, const char *text, std::int32_t length) noexcept
{
    item.length = length;
    std::memcpy(item.text, text, static_cast<std::size_t>(length));
    item.text[length] = '\0';
}

}  // namespace

Probe::Probe(unsigned char point) noexcept
{
    char text = static_cast<char>(point);
    set_item(decimal_point, &text, 1);
    set_item(empty, "", 0);
    set_item(sign_position, "1", 1);
}

std::string_view item_member(int item) noexcept
{
    switch (item) {
#define MONRD_ITEM(number, member, item, kind) \
    case number:                               \
        return #member;
#include "host/monetary_items.def"
#undef MONRD_ITEM
    }
    return {};
}

TraceScope::TraceScope(Trace &trace) : previous_(t_trace) { t_trace = &trace; }

TraceScope::~TraceScope() { t_trace = previous_; }

ProbeScope::ProbeScope(Probe &probe) : trace_(t_trace), previous_(t_probe)
{
    t_trace = nullptr;
    t_probe = &probe;
}

ProbeScope::~ProbeScope()
{
    t_probe = previous_;
    t_trace = trace_;
}

}  // namespace monrd::detail

extern "C" {

// The probe locale's item, or null for an item it does not have.
static const lcitem *probe_item(monrd::detail::Probe &probe, std::int32_t item)
{
    switch (item) {
    case LCITEM_MON_DECIMAL_POINT:
        return &probe.decimal_point;
    case LCITEM_MON_THOUSANDS_SEP:
    case LCITEM_POSITIVE_SIGN:
    case LCITEM_NEGATIVE_SIGN:
        return &probe.empty;
    case LCITEM_P_SIGN_POSN:
    case LCITEM_N_SIGN_POSN:
        return &probe.sign_position;
    default:
        return nullptr;
    }
}

static std::int32_t traced_wzsxglc(std::uint64_t locale, std::int32_t item, const lcitem **out)
{
    using monrd::detail::t_probe;
    using monrd::detail::t_trace;
    if (t_probe != nullptr) {
        const lcitem *record = probe_item(*t_probe, item);
        if (out != nullptr)
            *out = record;
        return record != nullptr ? 0 : 1;
    }
    std::int32_t status = monrd_host_wzsxglc(locale, item, out);
    if (t_trace == nullptr)
        return status;
    try {
        std::string text;
        if (status == 0 && out != nullptr && *out != nullptr)
            text = (*out)->text;
        t_trace->conventions.push_back(
            {item, monrd::detail::item_member(item), status, std::move(text)});
    } catch (...) {
        t_trace->incomplete = true;
    }
    return status;
}

static std::int32_t traced_wzifmn(ifmcall *call)
{
    using monrd::detail::t_probe;
    using monrd::detail::t_trace;
    if (t_probe != nullptr) {
        monrd::detail::Probe &probe = *t_probe;
        if (probe.reader_calls++ == 0 && call != nullptr && call->text != nullptr && call->w > 0) {
            probe.first_length = std::min(static_cast<std::size_t>(call->w), sizeof probe.first_text);
            std::memcpy(probe.first_text, call->text, probe.first_length);
        }
        return monrd_host_wzifmn(call);
    }
    if (t_trace == nullptr)
        return monrd_host_wzifmn(call);
    monrd::Explanation::NumericCall record{};
    try {
        if (call != nullptr && call->text != nullptr && call->w > 0)
            record.text.assign(call->text, static_cast<std::size_t>(
                                               std::min(call->w, monrd::detail::kMaxTracedText)));
    } catch (...) {
        t_trace->incomplete = true;
    }
    if (call != nullptr) {
        record.w = call->w;
        record.d = call->d;
    }
    std::int32_t status = monrd_host_wzifmn(call);
    if (call != nullptr) {
        if (call->result != nullptr)
            std::memcpy(&record.stored, call->result, sizeof record.stored);
    }
    record.status = status;
    try {
        t_trace->numeric_calls.push_back(std::move(record));
    } catch (...) {
        t_trace->incomplete = true;
    }
    return status;
}

static std::int32_t traced_transcode(void *transcoder, const std::uint16_t *code_unit,
                                     std::int64_t unit_bytes, char *out, std::int64_t three,
                                     std::int64_t *room, std::int64_t zero)
{
    using monrd::detail::t_trace;
    host_transcode_fn host = monrd::detail::g_host_transcode.load(std::memory_order_acquire);
    std::int64_t room_given = room != nullptr ? *room : 0;
    std::int32_t status = host(transcoder, code_unit, unit_bytes, out, three, room, zero);
    if (t_trace == nullptr)
        return status;
    monrd::Explanation::TranscoderCall record{};
    record.code_point = code_unit != nullptr && unit_bytes == 2 ? *code_unit : 0;
    record.status = status;
    try {
        // The count is the bytes written only on success, and only within the room given.
        if (status == 0 && out != nullptr && room != nullptr && *room > 0 && *room <= room_given)
            record.bytes.assign(out, static_cast<std::size_t>(*room));
        t_trace->transcoder_calls.push_back(std::move(record));
    } catch (...) {
        t_trace->incomplete = true;
    }
    return status;
}

}  // extern "C"

namespace monrd::detail {

void install_tracing(HostBlock &host)
{
    host.set_slot(wzsxglc_vector, wzsxglc_slot, reinterpret_cast<HostBlock::Routine>(&traced_wzsxglc));
    host.set_slot(wzifmn_vector, wzifmn_slot, reinterpret_cast<HostBlock::Routine>(&traced_wzifmn));

    // The routine at T+32, as the modules find it: replaced once, the host's kept to pass on to.
    unsigned char *t = static_cast<unsigned char *>(host.transcoder_object());
    host_transcode_fn current;
    std::memcpy(&current, t + XCODE_T_ROUTINE, sizeof current);
    if (current == &traced_transcode)
        return;
    g_host_transcode.store(current, std::memory_order_release);
    host_transcode_fn traced = &traced_transcode;
    std::memcpy(t + XCODE_T_ROUTINE, &traced, sizeof traced);
}

}  // namespace monrd::detail

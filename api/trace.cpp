// The tracing routines. They run inside a module's call, below frames built without exceptions,
// so nothing may escape them: a record that cannot be kept marks the trace incomplete.
#include "api/trace.h"

#include <algorithm>
#include <cstring>

#include "contract/gcb_layout.h"
#include "host/host_services.h"

namespace monrd::detail {
namespace {

thread_local Trace *t_trace = nullptr;

// Bytes of a numeric reader's text kept in a trace; the modules hand over at most 32.
constexpr std::int32_t kMaxTracedText = 256;

}  // namespace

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

}  // namespace monrd::detail

extern "C" {

static std::int32_t traced_wzsxglc(std::uint64_t locale, std::int32_t item, const lcitem **out)
{
    std::int32_t status = monrd_host_wzsxglc(locale, item, out);
    using monrd::detail::t_trace;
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
    using monrd::detail::t_trace;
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

}  // extern "C"

namespace monrd::detail {

void install_tracing(HostBlock &host)
{
    host.set_slot(wzsxglc_vector, wzsxglc_slot, reinterpret_cast<HostBlock::Routine>(&traced_wzsxglc));
    host.set_slot(wzifmn_vector, wzifmn_slot, reinterpret_cast<HostBlock::Routine>(&traced_wzifmn));
}

}  // namespace monrd::detail

// The same read as Runtime::read, with what it asked of the host on the way: traced for a read
// of the text as it stands; for a prepared read, the prepared text's read traced and what
// preparing found.
#include <algorithm>

#include "api/runtime_impl.h"
#include "api/symbol_probe.h"
#include "api/trace.h"

namespace monrd {
inline namespace MONRD_ABI_NAMESPACE {

using namespace detail;

Explanation Runtime::explain(const InputFormat &format, std::string_view field,
                             const Locale &locale) const
{
    return explain(format, field, locale, ReadOptions{});
}

Explanation Runtime::explain(const InputFormat &format, std::string_view field, const Locale &locale,
                             const ReadOptions &options) const
{
    if (prepares(options)) {
        detail::Prepared prepared;
        const char *reason = nullptr;
        ReadOptions used = effective(options);
        Reading reading = impl_->prepared_read(format, field, locale.handle(), used, prepared, reason);

        // What the input format was handed, asked of the host as any read is; an empty field and
        // a refused one hand it nothing but the field itself.
        const ReadOptions as_it_stands{Mode::strict, false};
        Explanation e;
        if (field.empty()) {
            e = explain(format, field, locale, as_it_stands);
        } else if (prepared.verdict == detail::Verdict::amount) {
            Locale read_in = used.mode == Mode::automatic ? Locale(impl_->plain_locale, "C", "")
                                                             : locale;
            e = explain(format, prepared.prepared(), read_in, as_it_stands);
        } else {
            e.w = format.has_width() ? format.width() : clamp_length(format.bytes_read(field.size()));
            e.d = format.decimals();
        }
        e.field_size = field.size();
        // The bytes preparing looked at: the first w with a width, else the field (refused beyond
        // the most a prepared read takes).
        std::size_t looked_at = format.has_width() ? format.bytes_read(field.size())
                                                   : std::min(field.size(), detail::kMaxPreparedField);
        e.field = std::string(field.substr(0, looked_at));
        e.mode = used.mode;
        e.prepared = std::string(prepared.prepared());
        e.guard_reason = reason != nullptr ? reason : "";
        e.reading = reading;
        return e;
    }

    // The host's read of the text as it stands, with what it asked of the host on the way.
    std::call_once(impl_->tracing, [&] { detail::install_tracing(impl_->host); });

    detail::Trace trace;
    trace.conventions.reserve(16);
    trace.numeric_calls.reserve(4);
    trace.transcoder_calls.reserve(4);
    double result = 0;
    ifmcall record;
    std::int32_t status;
    {
        detail::TraceScope scope(trace);
        status = impl_->call(format, field, locale.handle(), result, record);
    }
    if (trace.incomplete)
        throw Error("explain: out of memory while recording the read");

    Explanation e;
    e.field_size = field.size();
    e.field = std::string(field.substr(0, format.bytes_read(field.size())));
    e.w = format.has_width() ? format.width() : clamp_length(format.bytes_read(field.size()));
    e.d = format.decimals();
    e.conventions = std::move(trace.conventions);
    e.numeric_calls = std::move(trace.numeric_calls);
    e.status = status;
    e.mode = Mode::strict;
    e.reading = reading_of(status, result);

    e.transcoder_calls = std::move(trace.transcoder_calls);

    // The symbol from what the format does, never from what this runtime thinks it should do.
    if (status != 1) {
        std::string transcoded;
        for (const Explanation::TranscoderCall &call : e.transcoder_calls)
            if (call.status == 0)
                transcoded += call.bytes;
        std::optional<std::string> symbol = detail::learn_symbol(
            format.entry_->routine, locale.handle(),
            detail::symbol_candidates(e.field, transcoded, format.entry_->info.currency));
        if (symbol) {
            e.symbol_known = true;
            e.symbol = std::move(*symbol);
            e.symbol_stripped = e.field.find(e.symbol) != std::string::npos;
        }
    }
    return e;
}

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd

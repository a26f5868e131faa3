// The runtime: one host block, the modules entered with it, their catalogue, and the read of
// one field as the host makes it.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "contract/ifmcall.h"
#include "monrd/monrd.h"
#include "api/catalogue.h"
#include "host/shown_text.h"
#include "api/module_loader.h"
#include "api/read_modes/conventions.h"
#include "api/read_modes/currency_facts.h"
#include "api/read_modes/field_classes.h"
#include "api/read_modes/prepare.h"
#include "api/symbol_probe.h"
#include "api/trace.h"
#include "host/host_block.h"
#include "host/package_dirs.h"

namespace monrd {
namespace {

// Decimals an input format name may give.
constexpr long kMaxDecimals = 31;

// Set-up errors of the host block reach users as the API's own.
template <class F>
auto host_call(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const HostError &e) {
        throw Error(e.what());
    }
}

// Options::notice when none is given: the line on standard error, written whole.
void notice_on_stderr(std::string_view message)
{
    std::string line = std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The charset a locale's own texts (its point, its separator) are written in.
detail::Charset locale_charset(std::uint64_t locale) noexcept
{
    try {
        return detail::charset_of(locale_codeset(locale));
    } catch (...) {
        return detail::Charset::unsupported;
    }
}

std::int32_t clamp_length(std::size_t n)
{
    return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

// What a routine's status and result say: 1 is an empty field (the host's missing value); 0 is
// a number, or a NaN for a field without one.
Reading reading_of(std::int32_t status, double result)
{
    if (status == 1)
        return {result, Missing::empty};
    if (std::isnan(result))
        return {result, Missing::no_number};
    return {result, Missing::none};
}

// A batch read writes one reading per field.
void check_room(std::size_t fields, std::size_t readings)
{
    if (readings != fields)
        throw Error("read: " + std::to_string(fields) + " fields but room for " +
                    std::to_string(readings) + " readings");
}

bool prepares(const ReadOptions &options) { return options.mode != Mode::strict || options.bank_markers; }

// Bank markers are a preparation: asked for alone, they come with a lenient read.
ReadOptions effective(ReadOptions options)
{
    if (options.mode == Mode::strict && options.bank_markers)
        options.mode = Mode::lenient;
    return options;
}

}  // namespace

struct Runtime::Impl {
    explicit Impl(const std::string &encoding) : host(encoding)
    {
        plain_locale = open_locale("C");
        charset = detail::charset_of(host.encoding());
    }

    HostBlock host;  // outlives the modules, which keep pointers into it
    std::string locale_path;  // Options::locale_path
    LocaleNotice notice;      // Options::notice, or notice_on_stderr
    std::vector<std::unique_ptr<detail::ModuleFile>> modules;
    detail::Catalogue catalogue;
    std::once_flag tracing;
    // Automatic reads hand the input format a plain amount ("-1234.56") in the C locale, whose
    // conventions never vary.
    std::uint64_t plain_locale = 0;
    detail::Charset charset = detail::Charset::utf8;  // the host's encoding, as prepared reads take it

    // A locale's conventions for prepared reads, asked of the host once per locale handle (a
    // handle stands for the same locale for the whole process).
    struct LocaleConventions {
        std::atomic<bool> ready{false};
        bool found = false;
        detail::Conventions conventions;
        detail::ConventionBytes bytes;
    };
    static constexpr std::size_t kConventionSlots = 256;  // handles 1 to 256; others asked per read
    std::array<LocaleConventions, kConventionSlots> conventions_of;
    std::mutex conventions_mutex;  // filling a slot only

    // The slot of an open locale, filled on first use; null for a handle beyond the slots.
    const LocaleConventions *locale_conventions(std::uint64_t locale) noexcept
    {
        if (locale == 0 || locale > kConventionSlots)
            return nullptr;
        LocaleConventions &slot = conventions_of[locale - 1];
        if (!slot.ready.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> lock(conventions_mutex);
            if (!slot.ready.load(std::memory_order_relaxed)) {
                slot.found = detail::locale_conventions(locale, slot.conventions);
                if (slot.found)
                    slot.bytes = detail::convention_bytes(slot.conventions, locale_charset(locale));
                slot.ready.store(true, std::memory_order_release);
            }
        }
        return &slot;
    }

    // A read in a mode: prepared, guarded, then read by the input format. reason: why it was
    // refused.
    Reading prepared_read(const InputFormat &format, std::string_view field, std::uint64_t locale,
                          const ReadOptions &options, detail::Prepared &prepared,
                          const char *&reason) noexcept;

    // What every read with one input format in one locale hands the routine alike, worked out
    // once for a batch of reads.
    struct CallSetUp {
        input_format_fn routine;
        std::size_t limit;  // the most bytes of a field that are read
        std::int32_t width;  // the format's width; 0: w is the bytes read
        ifmcall record;      // d, locale and flags filled in, the rest zero
    };

    static CallSetUp set_up(const InputFormat &format, std::uint64_t locale) noexcept
    {
        CallSetUp s{format.entry_->routine, format.bytes_read(std::numeric_limits<std::size_t>::max()),
                    format.has_width() ? format.width() : 0, {}};
        s.record.d = format.decimals();
        s.record.locale = locale;
        s.record.flags = 0;
        return s;
    }

    // One read, as the host makes it: the record filled from the set-up and the field, the
    // routine called, the status and the result taken back.
    static std::int32_t call(const CallSetUp &s, std::string_view field, double &result,
                             ifmcall &record) noexcept
    {
        std::int32_t bytes = clamp_length(field.size() < s.limit ? field.size() : s.limit);
        record = s.record;
        record.w = s.width != 0 ? s.width : bytes;
        record.text = field.data();
        record.textlen = bytes;
        record.result = &result;
        return s.routine(&record);
    }

    static std::int32_t call(const InputFormat &format, std::string_view field, std::uint64_t locale,
                             double &result, ifmcall &record) noexcept
    {
        return call(set_up(format, locale), field, result, record);
    }
};


// The most decimals a guarded read takes for a currency: its ISO minor units, or more where the
// locale's own currency is this one and writes more (ar_AE: 3 for AED); in an automatic read,
// where any glibc locale of the currency writes more.
int allowed_decimals(const detail::CurrencyFacts *facts, const detail::Conventions *locale,
                     std::string_view code, bool automatic)
{
    int decimals = facts != nullptr ? facts->minor_units : 2;
    int more = automatic ? (facts != nullptr ? facts->most_locale_decimals : -1)
               : locale != nullptr && code.size() == 3 && locale->currency.size() == 3 &&
                         std::memcmp(locale->currency.data(), code.data(), 3) == 0
                   ? locale->decimals
                   : -1;
    return more > decimals ? more : decimals;
}

Reading Runtime::Impl::prepared_read(const InputFormat &format, std::string_view field,
                                     std::uint64_t locale, const ReadOptions &options,
                                     detail::Prepared &prepared, const char *&reason) noexcept
{
    const Reading refused{std::bit_cast<double>(kHostMissingBits), Missing::refused};
    double result = 0;
    ifmcall record;
    if (field.empty()) {
        // The host's own missing value, as in any read.
        prepared.verdict = detail::Verdict::no_number;
        call(format, field, locale, result, record);
        return {result, Missing::empty};
    }
    const FormatInfo &info = format.info();
    const detail::CatalogueEntry &entry = *format.entry_;
    detail::Conventions conventions;
    detail::PrepareRequest request;
    request.field = field;
    if (format.has_width() && field.size() > static_cast<std::size_t>(format.width())) {
        // A field cut by the width is read only where all it loses is blanks.
        std::size_t end = detail::end_before_blank_tail(field, format.bytes_read(field.size()), charset);
        if (end == std::string_view::npos) {
            prepared.verdict = detail::Verdict::refused;
            reason = "the field is longer than the input format's width";
            return refused;
        }
        request.field = field.substr(0, end);
    }
    request.leads = &entry.currency_forms;
    request.limit = static_cast<std::size_t>(format.has_width() ? format.width() : info.max_width);
    request.automatic = options.mode == Mode::automatic;
    request.bank_markers = options.bank_markers;
    request.charset = charset;
    if (request.automatic && entry.facts != nullptr)
        request.groupings = entry.facts->groupings;
    if (!request.automatic) {
        if (const LocaleConventions *slot = locale_conventions(locale)) {
            if (slot->found) {
                request.conventions = &slot->conventions;
                request.convention_bytes = &slot->bytes;
            }
        } else if (detail::locale_conventions(locale, conventions)) {
            request.conventions = &conventions;
            request.locale_charset = locale_charset(locale);
        }
    }
    request.decimals = allowed_decimals(entry.facts, request.conventions, info.currency, request.automatic);
    detail::prepare(request, prepared);

    if (prepared.verdict == detail::Verdict::no_number)
        return {std::bit_cast<double>(kHostMissingBits), Missing::no_number};
    if (prepared.verdict == detail::Verdict::refused) {
        reason = prepared.reason;
        return refused;
    }
    std::uint64_t read_in = request.automatic ? plain_locale : locale;
    std::string_view text = prepared.prepared();
    call(format, text, read_in, result, record);

    // The guard knows the amount; a read that gives anything else is not trusted.
    double expected = prepared.value;
    std::string_view plain = prepared.plain_text();
    if ((!prepared.value_known &&
         read_standard_numeric(plain.data(), static_cast<std::int32_t>(plain.size()), 0, &expected) != 0) ||
        std::isnan(result) || result != expected) {
        reason = "the input format read the prepared text otherwise";
        return refused;
    }
    Reading reading{result, Missing::none};
    if (prepared.places >= 0) {
        reading.digits = prepared.digits;
        reading.places = static_cast<std::int8_t>(prepared.places);
    }
    return reading;
}

const FormatInfo &InputFormat::info() const noexcept { return entry_->info; }

std::string InputFormat::name() const
{
    std::string name = entry_->info.name;
    if (has_width())
        name += std::to_string(width_) + ".";
    if (decimals_given_) {
        if (!has_width())
            name += '.';
        name += std::to_string(decimals_);
    }
    return name;
}

std::size_t InputFormat::bytes_read(std::size_t field_size) const noexcept
{
    std::size_t limit = has_width() ? static_cast<std::size_t>(width_)
                                    : static_cast<std::size_t>(entry_->info.max_width);
    return field_size < limit ? field_size : limit;
}

std::string default_module_path()
{
    const char *configured = std::getenv("MONRD_MODULE_PATH");
    if (configured != nullptr && *configured != '\0')
        return configured;
    return package_module_dir();
}

std::string monetary_locale_from_environment()
{
    for (const char *variable : {"LC_ALL", "LC_MONETARY", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(const Options &options)
{
    impl_ = host_call([&] { return std::make_unique<Impl>(options.encoding); });
    impl_->locale_path = options.locale_path;
    impl_->notice = options.notice ? LocaleNotice(options.notice) : LocaleNotice(notice_on_stderr);

    std::string module_path = options.module_path;
    std::string where_from = "as given";
    if (module_path.empty()) {
        const char *configured = std::getenv("MONRD_MODULE_PATH");
        where_from = configured != nullptr && *configured != '\0' ? "from MONRD_MODULE_PATH"
                                                                   : "of the package";
        module_path = default_module_path();
    }

    for (const std::string &module : options.modules) {
        std::string file = module.find('/') != std::string::npos
                               ? module
                               : detail::find_module(module, module_path, where_from);
        impl_->modules.push_back(std::make_unique<detail::ModuleFile>(file, impl_->host));
        const detail::ModuleFile &loaded = *impl_->modules.back();
        impl_->catalogue.add(loaded.name(), loaded.items(), loaded.routines());
    }
    impl_->catalogue.freeze();
}

Runtime::~Runtime() = default;
Runtime::Runtime(Runtime &&) noexcept = default;
Runtime &Runtime::operator=(Runtime &&) noexcept = default;

const std::vector<FormatInfo> &Runtime::formats() const noexcept { return impl_->catalogue.infos(); }

std::vector<std::string> Runtime::module_files() const
{
    std::vector<std::string> files;
    for (const auto &module : impl_->modules)
        files.push_back(module->path());
    return files;
}

InputFormat Runtime::input_format(std::string_view name) const
{
    detail::FormatName parsed = detail::split_format_name(name);
    const detail::CatalogueEntry *entry = impl_->catalogue.find(parsed.name);
    if (entry == nullptr) {
        std::vector<std::string> close = impl_->catalogue.closest(parsed.name);
        std::string message = "unknown input format \"" + shown_text(parsed.name) + "\"";
        for (std::size_t i = 0; i < close.size(); ++i)
            message += (i == 0 ? " (closest: " : ", ") + close[i];
        if (!close.empty())
            message += ")";
        throw UnknownInputFormat(message, std::move(close));
    }

    const FormatInfo &info = entry->info;
    if (parsed.width_given && (parsed.width < info.min_width || parsed.width > info.max_width))
        throw Error("input format " + shown_text(name) + ": width " + parsed.width_text +
                    " is out of range (" + info.name + " takes " +
                    std::to_string(info.min_width) + " to " + std::to_string(info.max_width) + ")");
    if (parsed.decimals_given && parsed.decimals > kMaxDecimals)
        throw Error("input format " + shown_text(name) + ": " + parsed.decimals_text +
                    " decimals are out of range (0 to " +
                    std::to_string(kMaxDecimals) + ")");

    int width = parsed.width_given ? static_cast<int>(parsed.width) : 0;
    int decimals = parsed.decimals_given ? static_cast<int>(parsed.decimals) : info.default_decimals;
    return InputFormat(entry, width, decimals, parsed.decimals_given);
}

Locale Runtime::locale(std::string_view name) const
{
    return host_call([&] {
        std::uint64_t handle = open_locale(name, impl_->locale_path, impl_->notice);
        return Locale(handle, locale_name(handle), locale_codeset(handle));
    });
}

void Runtime::set_encoding(std::string_view name)
{
    host_call([&] { impl_->host.set_encoding(name); });
    impl_->charset = detail::charset_of(impl_->host.encoding());
}

std::string Runtime::encoding() const { return impl_->host.encoding(); }

// The reads without options are the reads with the default ones, so that there is one default.
Reading Runtime::read(const InputFormat &format, std::string_view field,
                      const Locale &locale) const noexcept
{
    return read(format, field, locale, ReadOptions{});
}

void Runtime::read(const InputFormat &format, std::span<const std::string_view> fields,
                   const Locale &locale, std::span<Reading> out) const
{
    read(format, fields, locale, out, ReadOptions{});
}

std::vector<Reading> Runtime::read(const InputFormat &format,
                                   std::span<const std::string_view> fields,
                                   const Locale &locale) const
{
    return read(format, fields, locale, ReadOptions{});
}

Explanation Runtime::explain(const InputFormat &format, std::string_view field,
                             const Locale &locale) const
{
    return explain(format, field, locale, ReadOptions{});
}

Reading Runtime::read(const InputFormat &format, std::string_view field, const Locale &locale,
                      const ReadOptions &options) const noexcept
{
    if (!prepares(options)) {
        // The host's read of the text as it stands.
        double result = 0;
        ifmcall record;
        std::int32_t status = impl_->call(format, field, locale.handle(), result, record);
        return reading_of(status, result);
    }
    detail::Prepared prepared;
    const char *reason = nullptr;
    return impl_->prepared_read(format, field, locale.handle(), effective(options), prepared, reason);
}

void Runtime::read(const InputFormat &format, std::span<const std::string_view> fields,
                   const Locale &locale, std::span<Reading> out, const ReadOptions &options) const
{
    check_room(fields.size(), out.size());
    if (!prepares(options)) {
        // Strict reads set the call up once for all the fields.
        const Impl::CallSetUp set_up = Impl::set_up(format, locale.handle());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            double result = 0;
            ifmcall record;
            std::int32_t status = Impl::call(set_up, fields[i], result, record);
            out[i] = reading_of(status, result);
        }
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
        out[i] = read(format, fields[i], locale, options);
}

std::vector<Reading> Runtime::read(const InputFormat &format,
                                   std::span<const std::string_view> fields,
                                   const Locale &locale, const ReadOptions &options) const
{
    std::vector<Reading> out(fields.size());
    read(format, fields, locale, out, options);
    return out;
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

namespace {

struct MinorUnits {
    std::int64_t units = 0;
    const char *refusal = nullptr;
};

// A strict read's double at minor digits: the integer it rounds from, where it is small enough
// that no two amounts at those digits share a double and scaling back cannot round to the
// neighbour (2^50 units leaves half a unit of margin at three digits).
bool units_of_double(double value, int minor, std::int64_t &units)
{
    double scale = 1;
    for (int i = 0; i < minor; ++i)
        scale *= 10;
    double scaled = std::nearbyint(value * scale);
    if (!(std::fabs(scaled) <= 1125899906842624.0))
        return false;
    units = static_cast<std::int64_t>(scaled);
    return static_cast<double>(units) / scale == value;
}

MinorUnits minor_units_of(const Reading &reading, int minor)
{
    if (!reading.has_value())
        return {0, "the reading has no value"};
    std::int64_t digits = reading.digits;
    int places = reading.places;
    if (places < 0) {
        if (!units_of_double(reading.value, minor, digits))
            return {0, "the value is not exact at the currency's minor units, or too large to be sure of"};
        return {digits, nullptr};
    }
    for (; places > minor; --places) {
        if (digits % 10 != 0)
            return {0, "the amount has more decimals than the currency's minor units"};
        digits /= 10;
    }
    for (; places < minor; ++places)
        if (__builtin_mul_overflow(digits, 10, &digits))
            return {0, "the amount in minor units does not fit in 63 bits"};
    return {digits, nullptr};
}

}  // namespace

int InputFormat::minor_unit_digits() const noexcept
{
    return entry_->facts != nullptr ? entry_->facts->minor_units : 2;
}

std::optional<std::int64_t> InputFormat::minor_units(const Reading &reading) const noexcept
{
    MinorUnits m = minor_units_of(reading, minor_unit_digits());
    if (m.refusal != nullptr)
        return std::nullopt;
    return m.units;
}

const char *InputFormat::minor_units_refusal(const Reading &reading) const noexcept
{
    return minor_units_of(reading, minor_unit_digits()).refusal;
}

}  // namespace monrd

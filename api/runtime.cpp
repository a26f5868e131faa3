// The runtime: one host block, the modules entered with it, their catalogue, and the reads of
// fields, as the host makes them or prepared and guarded (guarded_read.cpp).
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "api/runtime_impl.h"
#include "host/package_dirs.h"
#include "host/shown_text.h"

namespace monrd {
// Being inline, it lets callers write monrd::Runtime while the linked symbols carry the ABI
// namespace's name.
inline namespace MONRD_ABI_NAMESPACE {

using namespace detail;

Version version() noexcept { return {MONRD_VERSION_MAJOR, MONRD_VERSION_MINOR, MONRD_VERSION_PATCH}; }
const char *version_text() noexcept { return MONRD_VERSION; }

// A variable that is set but empty counts as unset, and the package's own directory is used.
std::string default_module_path()
{
    const char *configured = std::getenv("MONRD_MODULE_PATH");
    if (configured != nullptr && *configured != '\0')
        return configured;
    return package_module_dir();
}

// The first variable that is set and not empty wins, in the order POSIX gives them: with LC_ALL
// empty and LC_MONETARY=de_DE, LANG is not looked at.
std::string monetary_locale_from_environment()
{
    for (const char *variable : {"LC_ALL", "LC_MONETARY", "LANG"}) {
        const char *value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

namespace {

// Options::notice when none is given: the line on standard error, written whole.
void notice_on_stderr(std::string_view message)
{
    // Message and line end are joined first so that they go out in one fwrite, and lines from
    // several threads do not mix within the stream.
    std::string line = std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// mutex guards both other fields. options counts only until runtime is made; runtime is set once
// and never replaced, which keeps the references handed out valid.
struct ProcessRuntime {
    std::mutex mutex;
    Options options;
    std::unique_ptr<Runtime> runtime;
};

// Never destroyed: threads may still read while the process shuts down.
ProcessRuntime &process_slot()
{
    static ProcessRuntime *slot = new ProcessRuntime;
    return *slot;
}

}  // namespace

// May be called repeatedly before the runtime exists, each call replacing the options whole. Once
// it exists this throws, since new options would have no effect on it.
void configure_process_runtime(const Options &options)
{
    ProcessRuntime &slot = process_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.runtime)
        throw Error("the process's runtime is already made: its settings are given before the first read");
    slot.options = options;
}

// A false answer may be out of date by the time the caller acts on it, as another thread can make
// the runtime in between; configure_process_runtime checks again under the lock.
bool process_runtime_made() noexcept
{
    ProcessRuntime &slot = process_slot();
    std::lock_guard lock(slot.mutex);
    return slot.runtime != nullptr;
}

// The lock is held while the runtime is built, so threads arriving together get the same one and
// the later ones wait. If the constructor throws, the slot stays empty: the next call tries again,
// and the options can still be changed.
const Runtime &process_runtime()
{
    ProcessRuntime &slot = process_slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.runtime)
        slot.runtime = std::make_unique<Runtime>(slot.options);
    return *slot.runtime;
}

Runtime::Runtime() : Runtime(Options{}) {}

// The order matters: the host is made first because each module is loaded with it, and the
// catalogue is frozen and the currencies indexed only after the last module has been added. An
// exception from any step leaves no runtime behind.
Runtime::Runtime(const Options &options)
{
    impl_ = host_call([&] { return std::make_unique<Impl>(options.encoding); });
    impl_->locale_path = options.locale_path;
    impl_->notice = options.notice ? LocaleNotice(options.notice) : LocaleNotice(notice_on_stderr);

    std::string module_path = options.module_path;
    std::string where_from = "as given";
    if (module_path.empty()) {
        const char *configured = std::getenv("MONRD_MODULE_PATH");
        // Repeats the test in default_module_path, so that the origin passed to find_module agrees
        // with the path chosen there; change the two together.
        where_from = configured != nullptr && *configured != '\0' ? "from MONRD_MODULE_PATH"
                                                                   : "of the package";
        module_path = default_module_path();
    }

    for (const std::string &module : options.modules) {
        // A name with a slash is taken as a file path and skips the search; one without is looked
        // up along module_path.
        std::string file = module.find('/') != std::string::npos
                               ? module
                               : detail::find_module(module, module_path, where_from);
        // Held by pointer, so a module stays at its address when the vector grows.
        impl_->modules.push_back(std::make_unique<detail::ModuleFile>(file, impl_->host));
        const detail::ModuleFile &loaded = *impl_->modules.back();
        impl_->catalogue.add(loaded.name(), loaded.items(), loaded.routines());
    }
    impl_->catalogue.freeze();
    impl_->index_currencies();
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

// Splits the name into its parts, finds the entry, then checks the width and decimals written in
// it. An unknown name is reported before any range error.
InputFormat Runtime::input_format(std::string_view name) const
{
    detail::FormatName parsed = detail::split_format_name(name);
    const detail::CatalogueEntry *entry = impl_->catalogue.find(parsed.name);
    if (entry == nullptr) {
        std::vector<std::string> close = impl_->catalogue.closest(parsed.name);
        std::string message = "unknown input format \"" + shown_text(parsed.name) + "\"";
        // With two close names this gives: unknown input format "x" (closest: a, b). With none,
        // the brackets are left out altogether.
        for (std::size_t i = 0; i < close.size(); ++i)
            message += (i == 0 ? " (closest: " : ", ") + close[i];
        if (!close.empty())
            message += ")";
        throw UnknownInputFormat(message, std::move(close));
    }

    const FormatInfo &info = entry->info;
    // Only a width written in the name is checked, against the limits of the format itself; the
    // decimals below have one limit for all formats.
    if (parsed.width_given && (parsed.width < info.min_width || parsed.width > info.max_width))
        throw Error("input format " + shown_text(name) + ": width " + parsed.width_text +
                    " is out of range (" + info.name + " takes " +
                    std::to_string(info.min_width) + " to " + std::to_string(info.max_width) + ")");
    if (parsed.decimals_given && parsed.decimals > kMaxDecimals)
        throw Error("input format " + shown_text(name) + ": " + parsed.decimals_text +
                    " decimals are out of range (0 to " +
                    std::to_string(kMaxDecimals) + ")");

    // The casts to int come after the range checks. Width 0 is passed when the name gives none,
    // while missing decimals take the format's default; decimals_given goes along because a
    // written 2 and a default of 2 are otherwise alike.
    int width = parsed.width_given ? static_cast<int>(parsed.width) : 0;
    int decimals = parsed.decimals_given ? static_cast<int>(parsed.decimals) : info.default_decimals;
    return InputFormat(entry, width, decimals, parsed.decimals_given);
}

// Opening the locale and asking for its name and codeset share one host_call, so a failure in any
// of them is handled the same way.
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
    // Worked out from the name the host reports, not the one passed in, and only once the host has
    // taken it: if host_call throws, charset keeps its earlier value. A name charset_of does not
    // know gives Charset::unsupported, not an error.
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

Reading Runtime::read(const InputFormat &format, std::string_view field, const Locale &locale,
                      const ReadOptions &options) const noexcept
{
    // Options that ask for no preparing send the field's bytes to the host unchanged, with no
    // check of their form here.
    if (!prepares(options)) {
        // The host's read of the text as it stands.
        double result = 0;
        ifmcall record;
        std::int32_t status = impl_->call(format, field, locale.handle(), result, record);
        return reading_of(status, result);
    }
    // The prepared text and the reason for a refusal are dropped on return; the caller of this
    // overload sees only the Reading.
    detail::Prepared prepared;
    const char *reason = nullptr;
    return impl_->prepared_read(format, field, locale.handle(), effective(options), prepared, reason);
}

void Runtime::read(const InputFormat &format, std::span<const std::string_view> fields,
                   const Locale &locale, std::span<Reading> out, const ReadOptions &options) const
{
    // Comes before the first write, because both loops index out by field number without looking
    // at its size.
    check_room(fields.size(), out.size());
    if (!prepares(options)) {
        // Strict reads set the call up once for all the fields.
        const Impl::CallSetUp set_up = Impl::set_up(format, locale.handle());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Set to 0 afresh for each field, so that an earlier field's amount cannot show up in
            // a later one's reading.
            double result = 0;
            ifmcall record;
            std::int32_t status = Impl::call(set_up, fields[i], result, record);
            out[i] = reading_of(status, result);
        }
        return;
    }
    // Going through the single-field overload gives each field the same reading it would get
    // alone, and one refused field does not stop the rest.
    for (std::size_t i = 0; i < fields.size(); ++i)
        out[i] = read(format, fields[i], locale, options);
}

std::vector<Reading> Runtime::read(const InputFormat &format,
                                   std::span<const std::string_view> fields,
                                   const Locale &locale, const ReadOptions &options) const
{
    // Sized in advance because the span overload assigns to existing elements; reading i belongs
    // to field i.
    std::vector<Reading> out(fields.size());
    read(format, fields, locale, out, options);
    return out;
}

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd

// Reading monetary text into numbers through the input format modules.
//
//   monrd::Runtime runtime;                                   // loads monrdloc and monrdint
//   auto eur = runtime.input_format("NLMNLEUR");
//   auto de = runtime.locale("de_DE.UTF-8");
//   monrd::Reading r = runtime.read(eur, "1.234,56 €", de);   // r.value == 1234.56
//
// Reads are guarded by default (Mode::lenient): a field that is not plainly an amount in the
// locale's conventions reads as Missing::refused rather than as a wrong number.
// ReadOptions{Mode::strict} asks for the host's own read of the text as it stands.
//
// A Runtime owns the loaded modules and the host block they were entered with; the input formats
// and locales it hands out belong to it and must not outlive it. Reading (read, explain) is safe
// from many threads at once; set-up (the constructor, set_encoding) is not meant to race with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "monrd/version.h"

namespace monrd::detail {
struct CatalogueEntry;  // the library's own, outside what it exports
}

// The library is built with hidden visibility; what this header declares is what it exports.
#pragma GCC visibility push(default)

namespace monrd {
inline namespace MONRD_ABI_NAMESPACE {

// The version of the library the program runs with (MONRD_VERSION* give the one it was built
// against).
struct Version {
    int major;
    int minor;
    int patch;
};
Version version() noexcept;
const char *version_text() noexcept;  // "10.0.0"

// A failure of set-up: a module that cannot be loaded, an input format name that cannot be
// read, a locale or encoding that cannot be had. The message names what failed.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input format name that names no input format; suggestions are the closest known names.
class UnknownInputFormat : public Error {
public:
    UnknownInputFormat(const std::string &message, std::vector<std::string> suggestions)
        : Error(message), suggestions_(std::move(suggestions)) {}
    const std::vector<std::string> &suggestions() const noexcept { return suggestions_; }

private:
    std::vector<std::string> suggestions_;
};

// Why a read gave no number.
enum class Missing : std::uint8_t {
    none,       // a number was read
    empty,      // the field was empty (the host's missing value)
    no_number,  // the field held no number
    refused,    // a prepared read (lenient, automatic) could not be sure of the amount
};

// How a read takes its text.
enum class Mode : std::uint8_t {
    strict,     // exactly what the host would read, wrong numbers included when the text was
                // written in other conventions («1,234.56 €» in de_DE reads as 1.23456)
    lenient,    // the default: the text prepared in the locale's conventions, then guarded
                // (anything that does not have exactly one meaning is refused)
    automatic,  // no locale: point and grouping worked out from the text itself, then guarded
};

// How to read. ReadOptions{} is what every read without options uses: guarded, in the locale's
// conventions.
//
// The record keeps its size within a MAJOR version: an option added takes bytes of reserved,
// whose zero is the option's default, so a program built against an older header hands the
// library a record it reads the same. A field that does not fit there, and any change to a field
// or to Options, Reading and the other records, comes with a new MAJOR.
struct ReadOptions {
    Mode mode = Mode::lenient;
    bool bank_markers = false;  // a leading or trailing CR/DR/DB: credit positive, debit negative
                                // (a preparation: with Mode::strict the read is lenient)
    std::uint8_t reserved[6] = {};
    bool operator==(const ReadOptions &) const = default;
};
static_assert(sizeof(ReadOptions) == 8, "ReadOptions keeps its size within a MAJOR version");

struct Reading {
    double value = 0;  // the number; a NaN, with the missing value's bits, when missing
    Missing missing = Missing::none;
    // The amount as the field wrote it, digits × 10^-places, exactly: known in a guarded read
    // (lenient, automatic) whose digits fit in 63 bits; places is -1 where it is not known.
    std::int8_t places = -1;
    std::int64_t digits = 0;
    bool has_value() const noexcept { return missing == Missing::none; }
    bool exact() const noexcept { return has_value() && places >= 0; }
};

// One input format as its module's item record declares it.
struct FormatInfo {
    std::string name;      // "NLMNLEUR"
    std::string currency;  // "EUR": the three letters the name ends with, else ""
    std::string module;    // "monrdloc"
    int min_width = 0;
    int max_width = 0;
    int default_width = 0;
    int default_decimals = 0;
};

// An input format with its width and decimals, as parsed by Runtime::input_format.
class InputFormat {
public:
    const FormatInfo &info() const noexcept;
    std::string name() const;  // written out in full: "NLMNLEUR", "NLMNLEUR12.", "NLMNLEUR12.2"
    bool has_width() const noexcept { return width_ != 0; }
    int width() const noexcept { return width_; }  // 0 when the name gave none
    int decimals() const noexcept { return decimals_; }
    bool decimals_given() const noexcept { return decimals_given_; }

    // The value in its currency's minor units (ISO 4217: cents for USD and EUR, yen for JPY,
    // fils for AED): 123450 for 1234.50 USD. Worked out from the field's own digits with integer
    // arithmetic; for a strict read, from the value where its shortest text has at most 15
    // digits. None when the reading has no value, holds more non-zero decimals than the minor
    // units do, or does not fit in 63 bits: minor_units_refusal says which.
    std::optional<std::int64_t> minor_units(const Reading &reading) const noexcept;
    const char *minor_units_refusal(const Reading &reading) const noexcept;  // null: none
    int minor_unit_digits() const noexcept;  // 2 for USD, 0 for JPY, 3 for a dinar

    // How many bytes of a field of field_size bytes a read looks at: the first width() bytes, or
    // without a width the whole field up to the maximum width. A longer field is cut.
    std::size_t bytes_read(std::size_t field_size) const noexcept;
    bool cuts(std::size_t field_size) const noexcept { return field_size > bytes_read(field_size); }

private:
    friend class Runtime;
    InputFormat(const detail::CatalogueEntry *entry, int width, int decimals, bool decimals_given)
        : entry_(entry), width_(width), decimals_(decimals), decimals_given_(decimals_given) {}

    const detail::CatalogueEntry *entry_;
    int width_;
    int decimals_;
    bool decimals_given_;
};

// A locale whose monetary conventions a read follows. Opened once per process and kept.
class Locale {
public:
    const std::string &name() const noexcept { return name_; }
    const std::string &codeset() const noexcept { return codeset_; }  // e.g. "UTF-8"
    std::uint64_t handle() const noexcept { return handle_; }

private:
    friend class Runtime;
    Locale(std::uint64_t handle, std::string name, std::string codeset)
        : handle_(handle), name_(std::move(name)), codeset_(std::move(codeset)) {}

    std::uint64_t handle_;
    std::string name_;
    std::string codeset_;
};

// Everything one read asked of the host and what it got back.
struct Explanation {
    struct Convention {
        int item;                 // 157, 158, ...
        std::string_view member;  // "mon_decimal_point", ...
        std::int32_t status;      // 0: found
        std::string text;         // the item's text when found
    };
    struct NumericCall {
        std::string text;     // the w bytes handed to the standard numeric reader
        std::int32_t w;
        std::int32_t d;
        std::int32_t status;  // 0: a number was stored
        double stored;        // what the result held after the call
    };

    std::string field;           // the bytes the read looked at
    std::size_t field_size = 0;  // the field's whole length
    std::int32_t w = 0;          // as the call record was filled
    std::int32_t d = 0;
    std::vector<Convention> conventions;  // in the order asked for

    struct TranscoderCall {
        std::uint16_t code_point;  // 0x20AC, ...
        std::int32_t status;       // 0: transcoded
        std::string bytes;         // what it wrote in the host's encoding, when it did
    };
    // Each call of the host's transcoder, in order: the characters of the local symbol the read
    // asked the host's encoding for. None for an empty field or a symbol of plain ASCII.
    std::vector<TranscoderCall> transcoder_calls;

    // The symbol the input format strips, as it shows in probe reads of the same input format:
    // a field holding it between two digits reads as the digits alone. Probe reads try the
    // currency code, the transcoder's bytes and every run of bytes of the field, so a symbol of
    // plain ASCII that is not in the field stays unknown.
    bool symbol_known = false;
    std::string symbol;            // its bytes in the host's encoding, when known
    bool symbol_stripped = false;  // the read removed it from this field (never for an empty one)

    Mode mode = Mode::lenient;  // the mode the read was made in
    std::string prepared;       // the text the module read, after preparing (lenient, automatic)
    std::string guard_reason;   // why the guard refused the prepared text; empty when it passed

    std::vector<NumericCall> numeric_calls;  // none when nothing was left to read
    std::int32_t status = 0;                 // the input format routine's
    Reading reading;
};

// How to read a field of any currency (Runtime::read_any).
struct AnyOptions {
    // The read's mode and options: guarded, in the locale's conventions when a locale is given
    // (Mode::lenient; Mode::strict is read so too), with the conventions worked out from each
    // field when none is (Mode::automatic).
    ReadOptions read;
    // "EUR": the currency of a field that writes none, and of a shared form («$», «kr») that
    // could be it; it decides before the locale does. Empty: none.
    std::string default_currency;
};

// A field of any currency, read: which currency, the input format that read it, the amount.
struct CurrencyReading {
    Reading reading;             // Missing::refused when the currency or the amount is not sure
    std::string currency;        // "EUR"; empty when none was chosen
    std::string input_format;    // "NLMNLEUR" (a symbol or word), "NLMNIEUR" (the code)
    std::string refusal;         // why it was refused, when it was
    std::vector<std::string> candidates;  // the currencies a shared form could be, when that was why
    std::vector<std::string> forms;       // the currency forms found in the field, in order
    std::string decided_by;      // how the currency was chosen: "the only currency of «€»",
                                 // "the default currency", "the locale's currency", ...
};

struct Options {
    // Directories the modules are looked for in, ":"-separated. Empty: MONRD_MODULE_PATH, else
    // the package's module directory (found relative to the installed library).
    std::string module_path;
    // Modules by name ("monrdloc"), looked for in the module path, or by file path (any entry
    // with a "/").
    std::vector<std::string> modules = {"monrdloc", "monrdint"};
    // Directories compiled locales are looked for in when the system lacks a locale,
    // ":"-separated. Empty: MONRD_LOCALE_PATH, else the package's locale directory (found
    // relative to the installed library). A locale is opened once per process: a later runtime
    // that asks for the same name gets the one already opened.
    std::string locale_path;
    // The host's text encoding: the bytes the local currency symbols are written in.
    std::string encoding = "UTF-8";
    // Told, before a locale is compiled into the user's cache on first use (seconds of waiting,
    // once per user), the line to show: "compiling locale en_AU.UTF-8 for first use…". Not
    // told when the cache already holds it. Empty: the line goes to standard error; a function
    // that does nothing keeps quiet.
    std::function<void(std::string_view message)> notice;
};

class Runtime {
public:
    Runtime();
    explicit Runtime(const Options &options);
    ~Runtime();
    Runtime(const Runtime &) = delete;
    Runtime &operator=(const Runtime &) = delete;
    // Input formats move with the runtime; a runtime moved from may only be destroyed or
    // assigned to.
    Runtime(Runtime &&) noexcept;
    Runtime &operator=(Runtime &&) noexcept;

    // The input formats of the loaded modules, in module order and item order.
    const std::vector<FormatInfo> &formats() const noexcept;
    // The module files loaded, in the order of Options::modules.
    std::vector<std::string> module_files() const;

    // "NLMNLEUR", "NLMNLEUR12.", "NLMNLEUR12.2" (also "NLMNLEUR." and "NLMNLEUR.2"), in any case.
    InputFormat input_format(std::string_view name) const;
    // A glibc locale name ("de_DE.UTF-8"): the system's, else the locale directory's, else one
    // compiled with localedef into the user's cache on first use (a few seconds, once, told to
    // Options::notice).
    Locale locale(std::string_view name) const;

    void set_encoding(std::string_view name);
    std::string encoding() const;

    // Reads with ReadOptions{}: guarded (Mode::lenient).
    Reading read(const InputFormat &format, std::string_view field, const Locale &locale) const noexcept;
    // One reading per field into out, which must be as long as fields.
    void read(const InputFormat &format, std::span<const std::string_view> fields,
              const Locale &locale, std::span<Reading> out) const;
    std::vector<Reading> read(const InputFormat &format, std::span<const std::string_view> fields,
                              const Locale &locale) const;

    // Reads in a mode. An automatic read does not consult the locale: pass any (locale("C")).
    Reading read(const InputFormat &format, std::string_view field, const Locale &locale,
                 const ReadOptions &options) const noexcept;
    // A strict batch sets the input format and the call up once for all its fields, so a field
    // costs less than a read() of its own.
    void read(const InputFormat &format, std::span<const std::string_view> fields,
              const Locale &locale, std::span<Reading> out, const ReadOptions &options) const;
    std::vector<Reading> read(const InputFormat &format, std::span<const std::string_view> fields,
                              const Locale &locale, const ReadOptions &options) const;

    // A field of any of the loaded input formats' currencies: the currency forms in the field
    // (symbols, words and codes, other software's too) decide the currency, and the field is read
    // once with that currency's input format under the guard. A form several currencies write
    // («$», «kr», «¥») is decided by options.default_currency, else by the locale's own currency;
    // otherwise the field is refused with the candidates. locale null: no locale, the
    // conventions worked out from the field. Never throws for a field.
    CurrencyReading read_any(std::string_view field, const Locale *locale, const AnyOptions &options = {}) const;

    // The same read as read(), with what it asked of the host on the way (ReadOptions{}: guarded).
    Explanation explain(const InputFormat &format, std::string_view field, const Locale &locale) const;
    Explanation explain(const InputFormat &format, std::string_view field, const Locale &locale,
                        const ReadOptions &options) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The process's runtime, which every door loaded into the process shares: a module file can be
// entered by one runtime at a time, so a program that reads through several doors (Python and
// SQLite in one interpreter, say) reads through this one. Made on the first call of
// process_runtime with the options configure_process_runtime gave, else Options{}; a failure
// throws Error and the next call tries again. configure_process_runtime throws Error once the
// runtime is made. Safe from many threads.
void configure_process_runtime(const Options &options);
bool process_runtime_made() noexcept;
const Runtime &process_runtime();

// The locale the environment selects for monetary data, as a POSIX program finds it: the first
// of LC_ALL, LC_MONETARY and LANG that is set and not empty, else "C".
std::string monetary_locale_from_environment();

// Where modules are looked for when Options::module_path is empty.
std::string default_module_path();

}  // namespace MONRD_ABI_NAMESPACE
}  // namespace monrd

#pragma GCC visibility pop

// What one server process keeps for the SQL functions: the runtime, made on first use, and the
// input formats and locales it has opened, kept for the life of the process.
//
// Nothing here includes the server's headers or calls into the server: every routine is
// noexcept and reports a failure in a Failure record, so that the SQL layer raises the error
// only after every C++ frame is gone (a server error unwinds with a long jump, which runs no
// destructor).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "monrd/monrd.h"
#include "service/any_reading.h"

namespace monrd_pg {

// The kind of a failure, which the SQL layer turns into an error code.
enum class Fault {
    none,
    unknown_format,     // no input format of that name
    invalid_parameter,  // a bad width or decimals, a locale or mode that cannot be had
    setup,              // the modules could not be loaded, the encoding not had
    out_of_memory,
    internal,
};

struct Failure {
    Fault fault = Fault::none;
    char message[768] = {};
};

// Where the runtime is made from; the texts are the server's settings, empty for the default.
struct Settings {
    const char *module_path;
    const char *locale_path;
    const char *encoding;  // the encoding the database's text is written in, e.g. "UTF-8"
    // Told the runtime's notices ("compiling locale NAME for first use…"); must return, never
    // raise. Null: standard error, the server's log.
    void (*notice)(const char *message) = nullptr;
};

// The process's runtime, made with settings on the first call; null with failure filled when
// it cannot be made (the next call tries again).
const monrd::Runtime *runtime(const Settings &settings, Failure &failure) noexcept;

// Of the process's runtime, cached for the life of the process: the pointers stay valid until it
// ends.
const monrd::InputFormat *input_format(std::string_view name, Failure &failure) noexcept;
const monrd::Locale *locale(std::string_view name, Failure &failure) noexcept;

// The read settings as words: "lenient, bank_markers", "strict", "auto" (or "automatic"), in any
// case.
bool parse_read_settings(std::string_view text, monrd::ReadOptions &options, Failure &failure) noexcept;

// One row of an explanation: a step of the read and what it saw.
struct ExplainRow {
    int step;
    std::string_view stage;  // "field", "convention", "symbol", "numeric reader", "result", ...
    std::string_view item;
    std::string_view content;  // the bytes, in the database's encoding where they are text
    bool has_content;
    std::string_view hex;  // the content's bytes in hexadecimal, where they are bytes of the read
    bool has_hex;
    bool has_status;
    int status;
};

// Explains one read; the rows stay valid until the next call. False with failure filled when
// the explanation could not be made.
bool explain(const monrd::Runtime &runtime, const monrd::InputFormat &format,
             std::string_view field, const monrd::Locale &locale, const monrd::ReadOptions &options,
             const std::vector<ExplainRow> *&rows, Failure &failure) noexcept;

// A read of any currency's arguments, resolved by the process's reader (kept for the life of
// the process): locale ('' for none), read settings, default currency ('' for none).
const monrd::service::AnyRead *any_read(std::string_view locale, std::string_view settings,
                                        std::string_view default_currency, Failure &failure) noexcept;

// A reading of any currency as plain data: its currency goes with a value, never alone.
struct AnyResult {
    monrd::Reading reading;
    char currency[8];        // "EUR"; empty when the reading has no value
    int minor_unit_digits;   // of the currency, when it has one
};
bool read_any(const monrd::service::AnyRead &read, std::string_view field, AnyResult &result,
              Failure &failure) noexcept;

// Explains one read of any currency, as explain() does.
bool explain_any(const monrd::service::AnyRead &read, std::string_view field,
                 const std::vector<ExplainRow> *&rows, Failure &failure) noexcept;

}  // namespace monrd_pg

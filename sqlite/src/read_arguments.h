// What the arguments after the amount resolve to: monread(amount, format[, locale[, options]]),
// and the same columns of monread_explain.
//
//   format    an input format name, as monread takes it ("NLMNLEUR", "nlmnleur12.2")
//   locale    a locale name; left out: the environment's (LC_ALL, LC_MONETARY, LANG)
//   options   the read settings as words ("lenient, bank_markers", "strict", "auto"); left
//             out or '': lenient
//
// NULL in any of them is an error rather than a missing value: it is a mistake in the query,
// and a NULL or '' locale taken as the environment's would make a deterministic form depend on
// the process. An automatic read consults no locale, so there the locale may be NULL or ''.
#pragma once

#include <optional>
#include <string_view>

#include "monrd/monrd.h"
#include "service/any_reading.h"
#include "sqlite_api.h"

namespace monrd_sqlite {

struct ReadSetup {
    const monrd::InputFormat *format;
    const monrd::Locale *locale;
    monrd::ReadOptions options;
};

// The process's runtime; throws monrd::Error while it cannot be made.
const monrd::Runtime &runtime();

// A value's UTF-8 text; none for NULL. Numbers are read as SQLite writes them.
std::optional<std::string_view> text_argument(sqlite3_value *value);

// locale and options are null where the call left them out. With a call, the arguments at
// positions 1, 2 and 3 are resolved once while they stay the same (kept as the call's
// auxiliary data, which SQLite keeps for a constant argument for the whole statement); without
// one, each is looked up in the process's caches. Throws monrd::Error with the API's message.
ReadSetup resolve_read(sqlite3_context *call, sqlite3_value *format, sqlite3_value *locale,
                       sqlite3_value *options);

// The arguments after the amount of monread_any_value and monread_any_currency: locale
// (NULL, '' or left out: none), options (left out or '': lenient) and default currency (NULL,
// '' or left out: none). Resolved by the process's reader, which keeps each once.
const monrd::service::AnyRead &resolve_any(int argc, sqlite3_value **argv);

}  // namespace monrd_sqlite

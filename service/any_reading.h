// Reading a field of any currency, the same in every door: which locale it follows, its settings
// (the read settings' words and a default currency), and the steps that explain it.
//
//   locale      the one named, else none: the conventions worked out from each field. Neither
//               the environment's nor a session's is taken, so that the currency a shared form
//               («$», «kr») is read as never changes with the process. An automatic read
//               consults none, as every read does.
//   settings    the read settings' words ("lenient", "auto", "bank_markers"); "strict" is
//               refused: a read of any currency is always guarded
//   currency    "EUR", in any case: the currency of a field that writes none, and of a shared
//               form that could be it; empty for none. One of the loaded input formats'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monrd/monrd.h"
#include "service/explanation_steps.h"
#include "service/process_reader.h"

namespace monrd::service {

// The name of the locale to open, or empty for none.
std::string locale_for_any(std::string_view named, Mode mode);

// The default currency as its code ("eur" is "EUR"); empty stays empty. Throws monrd::Error for
// one no loaded input format reads, naming those that are.
std::string default_currency_code(const Runtime &runtime, std::string_view text);

// The read settings and the default currency as AnyOptions. Throws monrd::Error.
AnyOptions parse_any_options(const Runtime &runtime, std::string_view settings,
                             std::string_view default_currency);

// A door's arguments for reads of any currency, resolved: the locale (null for none) and the
// options, read with one call.
struct AnyRead {
    const Runtime *runtime;
    const Locale *locale;
    AnyOptions options;
    CurrencyReading read(std::string_view field) const { return runtime->read_any(field, locale, options); }
};

// The AnyRead of a locale name, settings and default currency, from the process's reader: made
// once per different meaning and kept for the life of the process, so that a door may keep the
// pointer. Throws monrd::Error as the parts above do.
const AnyRead &any_read(std::string_view locale, std::string_view settings, std::string_view default_currency);

// The steps of a read of any currency:
//
//   field, locale, [default currency], form..., [candidates], currency, [input format], result
//
// "form" gives each currency form found (its bytes), in the order the field has them;
// "currency" the one chosen and how ("EUR (the only currency of «€»)"), or why none was.
std::vector<ExplanationStep> any_explanation_steps(std::string_view field, const CurrencyReading &reading,
                                                   const Locale *locale, const AnyOptions &options);

// What a door shows of a currency reading's value: the currency goes with a value, never alone.
inline std::string_view shown_currency(const CurrencyReading &r) noexcept
{
    return r.reading.has_value() ? std::string_view(r.currency) : std::string_view();
}

}  // namespace monrd::service

// The runtime and its caches for one server process, and the explanation of a read as rows.
#include "backend_state.h"

#include "service/explanation_steps.h"
#include "service/process_reader.h"
#include "service/read_settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

namespace monrd_pg {
namespace {

// A message longer than 767 bytes is cut to leave room for the terminator. The text goes into the
// record's own array, so nothing is allocated and a failure can still be reported when memory has
// run out.
void fail(Failure &failure, Fault fault, std::string_view message) noexcept
{
    failure.fault = fault;
    std::size_t n = message.size() < sizeof failure.message - 1 ? message.size()
                                                                 : sizeof failure.message - 1;
    message.copy(failure.message, n);
    failure.message[n] = '\0';
}

// Runs f, turning every exception into a failure of the given kind: nothing is thrown past
// this frame.
template <class F>
bool guarded(Failure &failure, Fault fault, F &&f) noexcept
{
    try {
        f();
        return true;
    } catch (const monrd::UnknownInputFormat &e) {
        // An unknown format keeps its own kind whatever the caller passed: input_format() asks for
        // invalid_parameter, yet a missing name comes out as unknown_format. Only the handler for
        // monrd::Error uses the caller's kind.
        fail(failure, Fault::unknown_format, e.what());
    } catch (const monrd::Error &e) {
        fail(failure, fault, e.what());
    } catch (const std::bad_alloc &) {
        // Must stand before std::exception, its base class, which would otherwise take it and
        // report it as internal.
        fail(failure, Fault::out_of_memory, "out of memory");
    } catch (const std::exception &e) {
        fail(failure, Fault::internal, e.what());
    } catch (...) {
        fail(failure, Fault::internal, "unexpected failure");
    }
    return false;
}

// The last explanation's texts; a deque keeps every string in place as it grows.
struct State {
    // Rows hold views into these strings. In a vector, growth would move the string objects, and a
    // short text stored inside its object would leave its view dangling.
    std::deque<std::string> explain_texts;
    std::vector<ExplainRow> explain_rows;
};

// Made on first use and never destroyed: the process ends without running it down, and no
// constructor runs when the library is loaded.
State &state()
{
    // If the allocation throws, the pointer stays uninitialised and the next call tries again; the
    // callers run inside guarded(), which reports it as out_of_memory.
    static State *s = new State;
    return *s;
}

// The steps as rows whose texts live in the state until the next explanation.
void write_rows(State &s, const std::vector<monrd::service::ExplanationStep> &steps)
{
    // Rows handed out earlier end here, since their views point into the texts dropped with them.
    s.explain_rows.clear();
    s.explain_texts.clear();
    // Takes its own copy of a text and returns a view of the stored string, so a row does not
    // depend on the steps, which may be gone once the caller returns.
    auto keep = [&](std::string text) -> std::string_view {
        s.explain_texts.push_back(std::move(text));
        return s.explain_texts.back();
    };
    int number = 0;
    for (const auto &step : steps) {
        // The two empty braces are content and hex, filled below only where the step has them;
        // content_is_bytes becomes has_hex. Steps are numbered from 1.
        ExplainRow row{++number, step.stage, keep(step.item), {}, step.has_content, {},
                       step.content_is_bytes, step.has_status, step.status};
        if (step.has_content)
            row.content = keep(step.content);
        if (step.content_is_bytes)
            row.hex = keep(monrd::service::hex_bytes(step.content));
        s.explain_rows.push_back(row);
    }
}

}  // namespace

const monrd::Runtime *runtime(const Settings &settings, Failure &failure) noexcept
{
    const monrd::Runtime *made = nullptr;
    guarded(failure, Fault::setup, [&] {
        monrd::service::ProcessReader &reader = monrd::service::ProcessReader::instance();
        // Settings count only until the runtime exists: later calls skip this block and return the
        // same runtime, whatever they pass.
        if (!reader.runtime_made()) {
            monrd::Options options;
            // A std::string must not be built from a null pointer, so null becomes the empty text.
            options.module_path = settings.module_path != nullptr ? settings.module_path : "";
            options.locale_path = settings.locale_path != nullptr ? settings.locale_path : "";
            // Locales are opened from the folder MONRD_LOCALE_PATH names when it is set; a server
            // process has one thread, so the setting may go into its environment.
            if (!options.locale_path.empty() &&
                setenv("MONRD_LOCALE_PATH", options.locale_path.c_str(), 1) != 0)
                throw monrd::Error("cannot set MONRD_LOCALE_PATH to " + options.locale_path);
            if (settings.encoding != nullptr && *settings.encoding != '\0')
                options.encoding = settings.encoding;
            // The lambda copies the function pointer, not a reference to settings, which is the
            // caller's record and may be gone when a notice comes. The string copy supplies the
            // terminator a string_view need not have.
            if (settings.notice != nullptr)
                options.notice = [notice = settings.notice](std::string_view message) {
                    notice(std::string(message).c_str());
                };
            reader.configure(options);
        }
        // Reached only if nothing above threw; otherwise made stays null, which is how the caller
        // learns of the failure.
        made = &reader.runtime();
    });
    return made;
}

const monrd::InputFormat *input_format(std::string_view name, Failure &failure) noexcept
{
    const monrd::InputFormat *found = nullptr;
    guarded(failure, Fault::invalid_parameter,
            [&] { found = &monrd::service::ProcessReader::instance().input_format(name); });
    return found;
}

const monrd::Locale *locale(std::string_view name, Failure &failure) noexcept
{
    const monrd::Locale *found = nullptr;
    guarded(failure, Fault::invalid_parameter,
            [&] { found = &monrd::service::ProcessReader::instance().locale(name); });
    return found;
}

bool parse_read_settings(std::string_view text, monrd::ReadOptions &options, Failure &failure) noexcept
{
    // The assignment happens only after parsing has succeeded, so a text that makes it throw
    // leaves the caller's options as they were.
    return guarded(failure, Fault::invalid_parameter,
                   [&] { options = monrd::service::parse_read_settings(text); });
}

bool explain(const monrd::Runtime &runtime, const monrd::InputFormat &format,
             std::string_view field, const monrd::Locale &locale, const monrd::ReadOptions &options,
             const std::vector<ExplainRow> *&rows, Failure &failure) noexcept
{
    return guarded(failure, Fault::internal, [&] {
        // This state is shared with explain_any(): a call of either replaces the rows of the
        // other, so a caller must copy them out first.
        State &s = state();
        monrd::Explanation e = runtime.explain(format, field, locale, options);
        write_rows(s, monrd::service::explanation_steps(e, format, locale, runtime.encoding()));
        rows = &s.explain_rows;
    });
}

const monrd::service::AnyRead *any_read(std::string_view locale, std::string_view settings,
                                        std::string_view default_currency, Failure &failure) noexcept
{
    const monrd::service::AnyRead *found = nullptr;
    guarded(failure, Fault::invalid_parameter,
            [&] { found = &monrd::service::any_read(locale, settings, default_currency); });
    return found;
}

bool read_any(const monrd::service::AnyRead &read, std::string_view field, AnyResult &result,
              Failure &failure) noexcept
{
    return guarded(failure, Fault::internal, [&] {
        monrd::CurrencyReading r = read.read(field);
        // Zeroes the whole currency array, so the copy below, at most 7 bytes, always leaves a
        // terminator: "EUR" fills three bytes and five stay zero.
        result = AnyResult{r.reading, {}, 0};
        std::string_view currency = monrd::service::shown_currency(r);
        currency.substr(0, sizeof result.currency - 1).copy(result.currency, sizeof result.currency - 1);
        // Without a shown currency there is no format to ask, and the digits stay 0.
        if (!currency.empty())
            result.minor_unit_digits =
                monrd::service::ProcessReader::instance().input_format(r.input_format).minor_unit_digits();
    });
}

bool explain_any(const monrd::service::AnyRead &read, std::string_view field,
                 const std::vector<ExplainRow> *&rows, Failure &failure) noexcept
{
    return guarded(failure, Fault::internal, [&] {
        State &s = state();
        // The field is read afresh and the steps are built from that reading; rows is set only
        // once they are all written.
        monrd::CurrencyReading r = read.read(field);
        write_rows(s, monrd::service::any_explanation_steps(field, r, read.locale, read.options));
        rows = &s.explain_rows;
    });
}

}  // namespace monrd_pg

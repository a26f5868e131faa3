/*
 * Resolves a door's locale, settings and default currency into one shared AnyRead, and turns a
 * finished reading into explanation steps. any_read drives the first half: it parses the options
 * before anything else, since their mode decides whether a locale is opened at all, then looks the
 * result up by meaning. Two process-wide maps under one mutex keep the results, the one by
 * spelling pointing into the one that owns them. any_explanation_steps uses none of that state.
 */
#include "service/any_reading.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "service/caller_text.h"
#include "service/read_settings.h"

namespace monrd::service {
namespace {

// ASCII letters only, whatever the C locale: 'e' becomes 'E', while digits, signs and bytes above
// 0x7F pass unchanged.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The currencies of the loaded input formats, each once, in the catalogue's order.
std::vector<std::string> loaded_currencies(const Runtime &runtime)
{
    std::vector<std::string> codes;
    for (const FormatInfo &f : runtime.formats())
        if (!f.currency.empty() && std::find(codes.begin(), codes.end(), f.currency) == codes.end())
            codes.push_back(f.currency);
    return codes;
}

std::string joined(const std::vector<std::string> &words)
{
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

}  // namespace

std::string locale_for_any(std::string_view named, Mode mode)
{
    // Dropping the name also lets automatic reads share an entry in any_read: "de_DE" and "fr_FR"
    // both come to an empty name.
    if (mode == Mode::automatic)
        return {};
    return std::string(named);
}

std::string default_currency_code(const Runtime &runtime, std::string_view text)
{
    // An empty code would fail the search below, since loaded_currencies leaves out formats
    // without a currency.
    if (text.empty())
        return {};
    std::string code = upper(text);
    std::vector<std::string> codes = loaded_currencies(runtime);
    // The message quotes the text as the caller wrote it, not the uppercased code, cut after 16
    // bytes.
    if (std::find(codes.begin(), codes.end(), code) == codes.end())
        throw Error("unknown default currency \"" + shown_caller_text(text, 16) + "\" (the currencies are " +
                    joined(codes) + ")");
    return code;
}

AnyOptions parse_any_options(const Runtime &runtime, std::string_view settings, std::string_view default_currency)
{
    AnyOptions options;
    options.read = parse_read_settings(settings);
    // The host's unguarded read could give a wrong amount for a currency the field only seems
    // to name: a read of any currency is guarded, and says so rather than reading otherwise.
    if (options.read.mode == Mode::strict)
        throw Error("a read of any currency is guarded: \"strict\" is not taken (\"lenient\" or \"auto\")");
    options.default_currency = default_currency_code(runtime, default_currency);
    return options;
}

const AnyRead &any_read(std::string_view locale, std::string_view settings, std::string_view default_currency)
{
    // Found by the door's own spelling first, which is what a door asks for row after row; a
    // spelling that is new is resolved and kept by its meaning, where every spelling of it ends.
    static std::mutex mutex;
    // Neither map is ever freed, so an AnyRead handed out stays good while the process shuts down;
    // the unique_ptr keeps its address fixed.
    static auto *by_spelling = new std::map<std::string, const AnyRead *, std::less<>>;
    static auto *by_meaning = new std::map<std::string, std::unique_ptr<const AnyRead>, std::less<>>;
    constexpr std::size_t kMostSpellings = 4096;  // beyond them a new spelling is resolved each time
    // The NUL keeps different splits apart: without it "ab" with "c" and "a" with "bc" would be
    // one key.
    std::string spelling = std::string(locale) + '\0' + std::string(settings) + '\0' + std::string(default_currency);
    {
        std::lock_guard lock(mutex);
        if (auto it = by_spelling->find(spelling); it != by_spelling->end())
            return *it->second;
    }
    // The mutex is free from here to the second lock: opening a locale can take seconds, and other
    // threads' lookups should not wait for it.
    ProcessReader &reader = ProcessReader::instance();
    const Runtime &runtime = reader.runtime();
    AnyOptions options = parse_any_options(runtime, settings, default_currency);
    std::string name = locale_for_any(locale, options.read.mode);
    const Locale *opened = name.empty() ? nullptr : &reader.locale(name);
    // Built from the resolved parts, so default currencies "eur" and "EUR" make two spellings but
    // one meaning.
    std::string meaning = name + '\0' + read_settings_text(options.read) + '\0' + options.default_currency;
    std::lock_guard lock(mutex);
    // Two threads may have resolved the same request meanwhile; the second finds the first one's
    // entry here and uses it.
    auto it = by_meaning->find(meaning);
    if (it == by_meaning->end())
        it = by_meaning->emplace(meaning, std::make_unique<const AnyRead>(AnyRead{&runtime, opened, options})).first;
    // Past the cap only the shortcut is lost: the AnyRead is still kept in by_meaning.
    if (by_spelling->size() < kMostSpellings)
        by_spelling->emplace(std::move(spelling), it->second.get());
    return *it->second;
}

std::vector<ExplanationStep> any_explanation_steps(std::string_view field, const CurrencyReading &r,
                                                   const Locale *locale, const AnyOptions &options)
{
    std::vector<ExplanationStep> steps;
    // The reference returned holds only until the next add, which may move the vector's elements,
    // so callers fill the step at once.
    auto add = [&](std::string_view stage, std::string item) -> ExplanationStep & {
        ExplanationStep &step = steps.emplace_back();
        step.stage = stage;
        step.item = std::move(item);
        return step;
    };
    auto with_text = [](ExplanationStep &step, std::string content, bool bytes) {
        step.has_content = true;
        step.content = std::move(content);
        step.content_is_bytes = bytes;
    };
    auto joined = [](const std::vector<std::string> &words) {
        std::string out;
        for (const std::string &w : words)
            out += (out.empty() ? "" : ", ") + w;
        return out;
    };

    with_text(add("field", std::to_string(field.size()) + (field.size() == 1 ? " byte" : " bytes")),
              std::string(field), true);
    std::string mode(mode_name(options.read.mode));
    add("locale", locale != nullptr ? locale->name() + " (" + mode + ": its conventions, and its currency for a shared form)"
                                    : std::string("none (the conventions worked out from the field)"));
    if (!options.default_currency.empty())
        add("default currency", options.default_currency + " (for a field without a form, and before the locale for a shared one)");
    for (const std::string &form : r.forms)
        with_text(add("form", "found"), form, true);
    if (r.forms.empty())
        add("form", "none found in the field");
    if (!r.candidates.empty())
        add("candidates", joined(r.candidates) + " (the currencies the forms could be)");
    if (!r.currency.empty())
        add("currency", r.currency + (r.decided_by.empty() ? std::string() : " (" + r.decided_by + ")"));
    else
        add("currency", "none chosen" + (r.refusal.empty() ? std::string() : ": " + r.refusal));
    if (!r.input_format.empty())
        add("input format", r.input_format);

    // A refusal can show twice, under currency when none was chosen and again here; without a
    // reason the result says "not sure".
    switch (r.reading.missing) {
    case Missing::none: with_text(add("result", "a number"), shortest_text(r.reading.value), false); break;
    case Missing::empty: add("result", "missing (an empty field)"); break;
    case Missing::no_number: add("result", "missing (no number in the field)"); break;
    case Missing::refused: add("result", "refused (" + (r.refusal.empty() ? std::string("not sure") : r.refusal) + ")"); break;
    }
    return steps;
}

}  // namespace monrd::service

/*
 * Turns read options written as words into ReadOptions, and back into words. Parsing splits the
 * text, finds each word in one table and runs that entry's setter on a default ReadOptions.
 * Writing back goes through the same table and gives one spelling per meaning, which is also the
 * key under which shared entries are kept for the process.
 */
#include "service/read_settings.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "service/caller_text.h"

namespace monrd::service {
namespace {

// Names must be in lower case, since same_word folds only the caller's text. The order here is the
// order of the help list and of the options in read_settings_text.
constexpr std::array<ReadSetting, 4> kSettings = {{
    {"strict", "exactly what the host would read, wrong numbers included",
     [](ReadOptions &o) { o.mode = Mode::strict; }, true},
    {"lenient", "the default: prepared in the locale's conventions, then guarded",
     [](ReadOptions &o) { o.mode = Mode::lenient; }, true},
    {"auto", "no locale: point and grouping worked out from each field, then guarded",
     [](ReadOptions &o) { o.mode = Mode::automatic; }, true},
    {"bank_markers", "a leading or trailing CR/DR/DB: credit positive, debit negative",
     [](ReadOptions &o) { o.bank_markers = true; }, false},
}};

// Folds ASCII letters by hand, so the result does not depend on the process's locale.
bool same_word(std::string_view text, std::string_view name) noexcept
{
    if (text.size() != name.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i])
            return false;
    }
    return true;
}

bool separator(char c) noexcept { return c == ',' || c == ' ' || c == '\t'; }

}  // namespace

std::span<const ReadSetting> read_settings() noexcept { return kSettings; }

const ReadSetting *find_read_setting(std::string_view name) noexcept
{
    // From here on the word is the table's own, so "auto, AUTOMATIC" counts as one mode repeated
    // rather than two.
    if (same_word(name, "automatic"))  // the mode's name in the API, taken as well
        name = "auto";
    for (const ReadSetting &setting : kSettings)
        if (same_word(name, setting.name))
            return &setting;
    return nullptr;
}

ReadOptions parse_read_settings(std::string_view text)
{
    ReadOptions options;
    // Holds the table's spelling of the mode seen so far: "strict STRICT" passes, "strict auto"
    // throws.
    std::optional<std::string_view> mode;
    std::size_t i = 0;
    while (i < text.size()) {
        if (separator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        // The word is never empty, as text[i] is no separator. In "strict, bank_markers" the first
        // word is 0 to 6, then the comma and blank are skipped and the next starts at 8.
        while (end < text.size() && !separator(text[end]))
            ++end;
        std::string_view word = text.substr(i, end - i);
        i = end;
        const ReadSetting *setting = find_read_setting(word);
        if (setting == nullptr)
            throw Error("unknown read option \"" + shown_caller_text(word, 64) + "\" (the options are " +
                        read_setting_names() + ")");
        if (setting->is_mode) {
            if (mode && *mode != setting->name)
                throw Error("two read modes, \"" + std::string(*mode) + "\" and \"" +
                            std::string(setting->name) + "\": a read has one");
            mode = setting->name;
        }
        setting->apply(options);
    }
    return options;
}

const ReadOptions &kept_read_settings(std::string_view text)
{
    // Parsed before the lock is taken, so text that throws adds no entry.
    ReadOptions options = parse_read_settings(text);
    static std::mutex mutex;
    static auto *kept = new std::map<std::string, std::unique_ptr<const ReadOptions>>;  // never destroyed
    std::lock_guard lock(mutex);
    // "strict bank_markers" and "BANK_MARKERS,Strict" both arrive here as "strict, bank_markers"
    // and share an entry.
    std::unique_ptr<const ReadOptions> &entry = (*kept)[read_settings_text(options)];
    // Also fills an entry left empty when an earlier allocation threw.
    if (!entry)
        entry = std::make_unique<const ReadOptions>(options);
    return *entry;
}

std::string_view mode_name(Mode mode) noexcept
{
    switch (mode) {
    case Mode::strict: return "strict";
    case Mode::lenient: return "lenient";
    case Mode::automatic: return "auto";
    }
    return "lenient";
}

std::string read_settings_text(const ReadOptions &options)
{
    std::string text(mode_name(options.mode));
    for (const ReadSetting &setting : kSettings) {
        if (setting.is_mode)
            continue;
        // The options have it when applying it changes nothing, and it does change a read of
        // the same mode that lacks it.
        ReadOptions with = options, plain;
        // With bank_markers set, applying it again leaves options equal but changes plain, so it
        // is listed; with it unset, with differs from options and it is not.
        plain.mode = options.mode;
        ReadOptions plain_with = plain;
        setting.apply(with);
        setting.apply(plain_with);
        if (with == options && !(plain_with == plain))
            text += ", " + std::string(setting.name);
    }
    return text;
}

std::string read_setting_names()
{
    std::string names;
    for (const ReadSetting &setting : kSettings)
        names += (names.empty() ? "" : ", ") + std::string(setting.name);
    return names;
}

}  // namespace monrd::service

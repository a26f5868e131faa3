// How a door says how to read: the read options as words, one table for every door.
//
//   "lenient"                     the default: guarded, in the locale's conventions
//   "strict, bank_markers"        a mode and an option, in any order, any case
//   "auto" (or "automatic")       point and grouping worked out from each field
//
// A door takes the words in its own form (monread's flags, Python's keyword arguments, an SQL
// argument) and hands them here, so an option added to the table reaches every door.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "monrd/monrd.h"

namespace monrd::service {

// One word of the table: a mode, or an option a read can have on top of its mode.
struct ReadSetting {
    std::string_view name;     // "bank_markers": how every door spells it
    std::string_view summary;  // one line, for help texts
    void (*apply)(ReadOptions &options);
    bool is_mode;
};

// Every word, the three modes first.
std::span<const ReadSetting> read_settings() noexcept;

// The mode of that name, in any case ("auto" and "automatic" are one); null when there is none.
const ReadSetting *find_read_setting(std::string_view name) noexcept;

// The words of text, separated by commas or blanks, applied in order to ReadOptions{}; at most
// one mode. Throws monrd::Error naming the word that is not one and listing those that are.
ReadOptions parse_read_settings(std::string_view text);

// The same, as an entry kept for the life of the process, one per meaning (so at most a few
// dozen whatever the spellings): for a door that keeps a pointer rather than a copy. Safe from
// many threads.
const ReadOptions &kept_read_settings(std::string_view text);

// The mode's own word: "strict", "lenient", "auto".
std::string_view mode_name(Mode mode) noexcept;

// The options as the words that make them, the mode first: "lenient, bank_markers".
std::string read_settings_text(const ReadOptions &options);

// "strict, lenient, auto, bank_markers": for messages.
std::string read_setting_names();

}  // namespace monrd::service

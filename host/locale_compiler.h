// Locales compiled on first use: a locale neither installed nor in the locale directory is
// compiled once with localedef from the system's locale sources into the user's cache
// ($XDG_CACHE_HOME/monrd/locales, else ~/.cache/monrd/locales), where every later process
// finds it. Processes and threads that ask at once take turns on a lock file in the cache; each
// locale is compiled into a temporary directory beside it and renamed into place whole, so a
// locale in the cache is always complete.
//
// Environment: MONRD_LOCALE_COMPILE=0 turns it off; MONRD_LOCALEDEF names the localedef to run
// (else the first on PATH).
#pragma once

#include <chrono>
#include <string>

namespace monrd {

// Where localedef finds its sources (locales/, charmaps/, SUPPORTED).
inline constexpr const char *kLocaleSourcesDir = "/usr/share/i18n";
// A locale compiles in seconds; a localedef still running after this is stopped.
inline constexpr std::chrono::seconds kLocaledefLimit{120};

// False when MONRD_LOCALE_COMPILE is "0".
bool locale_compiling_enabled();

// $XDG_CACHE_HOME/monrd/locales (when it is an absolute path), else $HOME/.cache/monrd/locales.
// Throws HostError when neither is set.
std::string locale_cache_directory();

// Makes sure the cache holds the locale `name` (already checked: letters, digits, "_.@-", no
// leading "."), compiling it if it does not, and returns the cache directory to load it from
// with LOCPATH. Throws HostError saying what is missing or what localedef said.
std::string compile_locale(const std::string &name);

}  // namespace monrd

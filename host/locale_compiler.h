// Locales compiled on first use: a locale neither installed nor in the locale directory is
// compiled once with localedef from the system's locale sources into the user's cache
// ($XDG_CACHE_HOME/monrd/locales, else ~/.cache/monrd/locales), where every later process
// finds it. Processes and threads that ask at once take turns on a lock file in the cache; each
// locale is compiled into a temporary directory beside it, and renamed into place only once
// every category file is written and glibc opens it there. An entry of the cache that glibc
// does not open (a disk that filled up under an older compile, a file cut short) is compiled
// again under the lock and replaced.
//
// Environment: MONRD_LOCALE_COMPILE=0 turns it off; MONRD_LOCALEDEF names the localedef to run
// (else the first on PATH).
#pragma once

#include <locale.h>

#include <chrono>
#include <string>

#include "host/host_block.h"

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

// The locale `name` (already checked: letters, digits, "_.@-", no leading ".") loaded from the
// cache, compiled there first if the cache lacks it or holds it damaged; notice is told
// "compiling locale NAME for first use…" before a compile. Throws HostError saying what is
// missing or what localedef said; a name whose codeset glibc would not resolve is refused
// before anything is compiled.
locale_t compile_locale(const std::string &name, const LocaleNotice &notice = {});

}  // namespace monrd

// Loading a locale from a folder of compiled locales. glibc looks for a locale outside its
// archive and /usr/lib/locale only through LOCPATH, and remembers for the rest of the process,
// per LOCPATH as written and per name, every answer it gave, a failure included: a folder it
// did not find a locale in is never looked at again for that name under the same spelling of
// the path, even once the locale is there ("/c" and "/c/." are two spellings of one folder).
#pragma once

#include <locale.h>

#include <string>

namespace monrd {

// newlocale(LC_ALL_MASK, name) with LOCPATH set to dir (":"-separated) for that one call, and
// put back afterwards. Null on failure, with errno's value in error. The environment is the
// process's: a set-up call, not to be made while other threads load locales or read it.
locale_t load_with_locpath(const std::string &dir, const std::string &name, int &error);

}  // namespace monrd

// Where a glibc locale name comes from in the system's locale sources (package "locales"): the
// source file and charmap localedef compiles it from, and the directory name glibc looks for.
#pragma once

#include <string>
#include <string_view>

namespace monrd {

struct LocaleSource {
    std::string input;      // under <sources>/locales/, with the modifier: "de_DE@euro"
    std::string charmap;    // under <sources>/charmaps/, as localedef takes it: "ISO-8859-15"
    std::string directory;  // what glibc finds the name as: "de_DE.iso885915@euro"
};

// glibc's spelling of a codeset: letters lowered, digits kept, all else dropped, and "iso" in
// front of one that is digits only ("UTF-8" and "utf8" are both "utf8", "8859-1" is "iso88591").
std::string normalize_codeset(std::string_view codeset);

// Whether glibc opens a locale compiled with charmap when its name spells the codeset so
// (spelling already matches the charmap under normalize_codeset). glibc finds the folder by the
// normalized spelling, and then takes the locale only if the spelling, in any case, is the
// codeset's own name or one its converters know for it: "UTF-8", "utf8" and "ISO8859-15"
// resolve, "UTF--8", "UTF_8" and "8859-15" do not.
bool codeset_spelling_resolves(std::string_view spelling, std::string_view charmap);

// language[_territory][.codeset][@modifier] in the sources under sources_dir (/usr/share/i18n).
// A name without a codeset takes the charmap the sources' SUPPORTED list gives it ("en_AU" is
// ISO-8859-1). Throws HostError saying "no such locale in the system's locale sources" when the
// source or charmap is not there, and naming the spelling to write when glibc would not resolve
// the one given.
LocaleSource find_locale_source(std::string_view name, const std::string &sources_dir);

}  // namespace monrd

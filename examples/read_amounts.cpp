// The C++ API in brief: one runtime, one input format, one locale, a few fields.
#include <cstdio>
#include <string_view>

#include "monrd/monrd.h"

namespace {

const char *why_missing(monrd::Missing missing)
{
    switch (missing) {
    case monrd::Missing::empty:
        return "(empty)";
    case monrd::Missing::refused:
        return "(refused)";  // not plainly an amount in the locale's conventions
    default:
        return "(no number)";
    }
}

}  // namespace

int main() try {
    monrd::Runtime runtime;  // loads monrdloc and monrdint from the package's module directory
    monrd::InputFormat euros = runtime.input_format("NLMNLEUR");
    monrd::Locale german = runtime.locale("de_DE.UTF-8");
    // Reads are guarded by default: «1,234.56 €», written the English way, is refused in de_DE.
    for (std::string_view field : {"1.234,56 €", "-0,99 €", "", "n/a", "1,234.56 €"}) {
        monrd::Reading r = runtime.read(euros, field, german);
        if (r.has_value())
            std::printf("%-12.*s %.2f\n", int(field.size()), field.data(), r.value);
        else
            std::printf("%-12.*s %s\n", int(field.size()), field.data(), why_missing(r.missing));
    }
    // The host's own read of the text as it stands, wrong number included.
    monrd::Reading strict = runtime.read(euros, "1,234.56 €", german, {monrd::Mode::strict});
    std::printf("%-12s %g (strict)\n", "1,234.56 €", strict.value);
} catch (const monrd::Error &e) {
    std::fprintf(stderr, "read_amounts: %s\n", e.what());
    return 2;
}

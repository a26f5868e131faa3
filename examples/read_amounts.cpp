// The C++ API in brief: one runtime, one input format, one locale, a few fields.
#include <cstdio>
#include <string_view>

#include "monrd/monrd.h"

int main() try {
    monrd::Runtime runtime;  // loads monrdloc and monrdint from the package's module directory
    monrd::InputFormat euros = runtime.input_format("NLMNLEUR");
    monrd::Locale german = runtime.locale("de_DE.UTF-8");
    for (std::string_view field : {"1.234,56 €", "-0,99 €", "", "n/a"}) {
        monrd::Reading r = runtime.read(euros, field, german);
        if (r.has_value())
            std::printf("%-12.*s %.2f\n", int(field.size()), field.data(), r.value);
        else
            std::printf("%-12.*s %s\n", int(field.size()), field.data(),
                        r.missing == monrd::Missing::empty ? "(empty)" : "(no number)");
    }
} catch (const monrd::Error &e) {
    std::fprintf(stderr, "read_amounts: %s\n", e.what());
    return 2;
}

// Reads an amount through the installed library and checks what it gets, an error thrown by
// the library and caught here included.
#include <monrd/monrd.h>

#include <cstdio>
#include <cstring>

int main()
{
    // The version built against is the one it runs with.
    monrd::Version v = monrd::version();
    if (v.major != MONRD_VERSION_MAJOR || v.minor != MONRD_VERSION_MINOR || v.patch != MONRD_VERSION_PATCH ||
        std::strcmp(monrd::version_text(), MONRD_VERSION) != 0) {
        std::fprintf(stderr, "consumer: built against %s, runs with %s\n", MONRD_VERSION, monrd::version_text());
        return 1;
    }
    try {
        monrd::Runtime runtime;
        monrd::InputFormat eur = runtime.input_format("NLMNLEUR");
        monrd::Locale de = runtime.locale("de_DE.UTF-8");
        monrd::Reading r = runtime.read(eur, "1.234,56 €", de);
        if (!r.has_value() || r.value != 1234.56) {
            std::fprintf(stderr, "consumer: \"1.234,56 €\" read as %g\n", r.value);
            return 1;
        }
        try {
            (void)runtime.input_format("NLMNLEUX");
            std::fprintf(stderr, "consumer: NLMNLEUX was taken for an input format\n");
            return 1;
        } catch (const monrd::UnknownInputFormat &e) {
            if (e.suggestions().empty() || e.suggestions()[0] != "NLMNLEUR") {
                std::fprintf(stderr, "consumer: no NLMNLEUR among the suggestions: %s\n", e.what());
                return 1;
            }
        }
        std::printf("%.2f\n", r.value);
        return 0;
    } catch (const monrd::Error &e) {
        std::fprintf(stderr, "consumer: %s\n", e.what());
        return 1;
    }
}

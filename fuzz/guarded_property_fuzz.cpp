// The guarded-read property without end: the fuzzer's bytes are the choices of the amount
// generator of tests/api/read_modes/amount_pieces.h (mode, currency, locale, input format, then
// the pieces and faults), and each case is read through the public API and held against the
// reference (amount_reference.h), as guarded_property_test does on its seeded sample. A wrong
// value, an amount the reference reads that comes back refused, or a field it refuses that comes
// back otherwise aborts with "guarded property broken:" and the case; so does a read_any of the
// field that gives a value or currency other than the reference's (it may refuse).
//
// The fields checked are counted per mode and per verdict, and printed when the run ends; with
// MONRD_PROPERTY_COUNTS=N, every N fields as well.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "monrd/monrd.h"
#include "tests/api/read_modes/amount_facts.h"
#include "tests/api/read_modes/amount_pieces.h"
#include "tests/api/read_modes/amount_reference.h"
#include "tests/api/read_modes/guarded_property.h"

using namespace monrd::property;

namespace {

const Facts *g_facts = nullptr;
PropertyReader *g_reader = nullptr;

struct Counts {
    unsigned long long fields = 0, values = 0, refused = 0, no_number = 0, unsure = 0;
};
Counts g_counts[2];  // lenient, automatic
unsigned long long g_every = 0;

void print_counts()
{
    for (int m = 0; m < 2; ++m) {
        const Counts &c = g_counts[m];
        std::fprintf(stderr,
                     "guarded_property_fuzz: %s: %llu fields (%llu values, %llu refused, %llu no number; "
                     "%llu the reference is unsure of, not checked)\n",
                     m == 0 ? "lenient" : "automatic", c.fields, c.values, c.refused, c.no_number, c.unsure);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_facts = &load_facts(MONRD_PROPERTY_LOCALE_DIR, MONRD_PROPERTY_CURRENCY_LOCALES);
    monrd::Options options;
    options.module_path = MONRD_FUZZ_MODULE_DIR;
    options.locale_path = MONRD_PROPERTY_LOCALE_DIR;
    static monrd::Runtime runtime(options);
    static PropertyReader reader(runtime);
    g_reader = &reader;
    if (const char *every = std::getenv("MONRD_PROPERTY_COUNTS"))
        g_every = std::strtoull(every, nullptr, 10);
    std::atexit(print_counts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Choices choices({data, size});
    AmountCase c = generate(choices, *g_facts);
    Verdict verdict = judge(c, *g_facts);
    Counts &counts = g_counts[c.mode == monrd::Mode::automatic ? 1 : 0];
    ++counts.fields;
    switch (verdict.expect) {
    case Expect::value: ++counts.values; break;
    case Expect::refused: ++counts.refused; break;
    case Expect::no_number: ++counts.no_number; break;
    case Expect::unsure: ++counts.unsure; break;
    }
    if (g_every != 0 && (g_counts[0].fields + g_counts[1].fields) % g_every == 0)
        print_counts();
    if (verdict.expect == Expect::unsure)
        return 0;
    Outcome outcome = g_reader->check(c, verdict);
    if (outcome.kind != Outcome::Kind::agrees) {
        std::fprintf(stderr, "guarded property broken: %s\n", describe(c, verdict, outcome).c_str());
        std::abort();
    }
    // read_any of the same field may refuse, never give another value or currency.
    std::string currency;
    Outcome any = g_reader->check_any(c, verdict, currency);
    if (any.kind == Outcome::Kind::wrong_value) {
        std::fprintf(stderr, "guarded property broken by read_any (currency %s): %s\n", currency.c_str(),
                     describe(c, verdict, any).c_str());
        std::abort();
    }
    return 0;
}

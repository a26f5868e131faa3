// Writes the seed corpus of the fuzz target guarded_property_fuzz: seeded cases of both modes,
// each kept when it brings something the kept ones lack (a piece kind, a fault, a feature, a
// verdict, a currency, a locale), as the bytes that make the fuzz target choose the same case.
//
//   build/tests/api/read_modes/guarded_property_seeds fuzz/corpus/guarded_property
//
// The bytes follow the generator's order of choices: after a change to the generator, delete the
// folder's files and write them anew.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "amount_facts.h"
#include "amount_pieces.h"
#include "amount_reference.h"

using namespace monrd::property;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const Facts &facts = load_facts(MONRD_PROPERTY_LOCALE_DIR, MONRD_PROPERTY_CURRENCY_LOCALES);
    std::set<std::string> covered;
    unsigned written = 0;
    for (monrd::Mode mode : {monrd::Mode::lenient, monrd::Mode::automatic}) {
        std::string name = mode == monrd::Mode::automatic ? "automatic" : "lenient";
        for (std::uint64_t seed = 1; seed <= 20000; ++seed) {
            Choices choices(seed);
            AmountCase c = generate(choices, facts, mode);
            Verdict v = judge(c, facts);
            std::set<std::string> keys = {std::string("verdict ") + expect_name(v.expect),
                                          "currency " + c.currency->code, "locale " + c.locale_name()};
            for (const Piece &p : c.pieces)
                keys.insert(std::string("piece ") + piece_kind_name(p.kind));
            for (Fault f : c.faults)
                keys.insert(std::string("fault ") + fault_name(f));
            for (const char *f : c.features)
                keys.insert(std::string("feature ") + f);
            bool new_key = false;
            for (const std::string &k : keys)
                new_key = covered.insert(name + " " + k).second || new_key;
            if (!new_key)
                continue;
            // The fuzz target takes the mode from the stream first: 0 lenient, 1 automatic.
            std::string bytes(1, mode == monrd::Mode::automatic ? '\1' : '\0');
            bytes.append(choices.replay().begin(), choices.replay().end());
            char file[64];
            std::snprintf(file, sizeof file, "/%s-%05u", name.c_str(), static_cast<unsigned>(seed));
            std::ofstream(argv[1] + std::string(file), std::ios::binary) << bytes;
            ++written;
        }
    }
    std::printf("%u seeds written to %s\n", written, argv[1]);
    return 0;
}

// Reads the first 10,000 amounts of one corpus locale with one input format routine called
// directly, as the host calls it, or converts the same amounts written plain with
// std::from_chars: the two sides of the instructions-per-read table that
// bench/module_instructions.sh fills from callgrind's counts.
//   monrd_module_instructions LOCALE_INDEX local|intl|from_chars
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corpus.h"
#include "direct_reader.h"
#include "host/host_block.h"

namespace {

constexpr std::size_t kReads = 10000;

using monrd::bench::Amount;
using monrd::bench::DirectReader;
using monrd::bench::LocaleCorpus;

}  // namespace

// Every read of the count, and nothing else: what callgrind collects.
[[gnu::noinline]] double read_all(input_format_fn routine, const LocaleCorpus &corpus, bool local,
                                  std::uint64_t locale, int digits)
{
    double sum = 0;
    for (std::size_t i = 0; i < kReads; ++i) {
        const Amount &a = corpus.amounts[i];
        sum += DirectReader::read(routine, local ? a.local : a.intl, locale, digits);
    }
    return sum;
}

[[gnu::noinline]] double convert_all(const LocaleCorpus &corpus)
{
    double sum = 0;
    for (std::size_t i = 0; i < kReads; ++i) {
        const std::string &plain = corpus.amounts[i].plain;
        double value = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), value);
        sum += value;
    }
    return sum;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOCALE_INDEX local|intl|from_chars\n", argv[0]);
        return 2;
    }
    monrd::bench::use_build_locales_where_missing();
    const LocaleCorpus &corpus = monrd::bench::corpus(std::strtoul(argv[1], nullptr, 10));
    double sum = 0;
    if (std::strcmp(argv[2], "from_chars") == 0) {
        sum = convert_all(corpus);
    } else {
        bool local = std::strcmp(argv[2], "local") == 0;
        DirectReader &reader = monrd::bench::direct_reader();
        reader.enter();
        input_format_fn routine = reader.routine(local, corpus.currency);
        std::uint64_t locale = monrd::open_locale(corpus.name);
        int digits = local ? corpus.local_digits : corpus.intl_digits;
        DirectReader::read(routine, corpus.amounts[0].local, locale, digits);  // the locale's first use
        sum = read_all(routine, corpus, local, locale, digits);
    }
    std::printf("%s %s: sum %.2f\n", corpus.short_name.c_str(), argv[2], sum);
    return 0;
}

// Reads the first 10,000 "%n" amounts of one corpus locale through Runtime::read in one mode,
// for callgrind to count what a read costs (bench/read_instructions.sh):
//   monrd_read_instructions LOCALE_INDEX strict|lenient|automatic
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "corpus.h"
#include "monrd/monrd.h"

// Every read of the count, and nothing else: what callgrind collects.
[[gnu::noinline]] std::size_t read_all(const monrd::Runtime &runtime, const monrd::InputFormat &format,
                                       const monrd::Locale &locale, const monrd::bench::LocaleCorpus &corpus,
                                       monrd::Mode mode)
{
    std::size_t read = 0;
    for (std::size_t i = 0; i < 10000; ++i)
        read += runtime.read(format, corpus.amounts[i].local, locale, {mode, false}).has_value();
    return read;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOCALE_INDEX strict|lenient|automatic\n", argv[0]);
        return 2;
    }
    monrd::bench::use_build_locales_where_missing();
    const monrd::bench::LocaleCorpus &corpus = monrd::bench::corpus(std::strtoul(argv[1], nullptr, 10));
    monrd::Mode mode = std::strcmp(argv[2], "strict") == 0    ? monrd::Mode::strict
                       : std::strcmp(argv[2], "lenient") == 0 ? monrd::Mode::lenient
                                                              : monrd::Mode::automatic;
    monrd::Runtime runtime;
    monrd::InputFormat format = runtime.input_format("NLMNL" + corpus.currency);
    monrd::Locale locale = runtime.locale(mode == monrd::Mode::automatic ? "C" : corpus.name);
    runtime.read(format, corpus.amounts[0].local, locale, {mode, false});  // the locale's first use
    std::size_t read = read_all(runtime, format, locale, corpus, mode);
    std::printf("%s %s: %zu of 10000 read\n", corpus.short_name.c_str(), argv[2], read);
    return 0;
}

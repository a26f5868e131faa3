// The C++ batch read's rate, for the Python benchmark to measure itself against: the lines of
// a file read strictly with Runtime::read(format, fields, locale, out, options), the whole batch
// several times.
//   monrd_batch_rate INFORMAT LOCALE FILE [ROUNDS]
// prints "fields N read R ns_per_read X wall_ns_per_read Y": X the median round's CPU time per
// field (of this thread, so that a busy machine's waits do not count), Y its clock time.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "monrd/monrd.h"

namespace {

double thread_cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s INFORMAT LOCALE FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[3]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::move(line));
    std::vector<std::string_view> fields(lines.begin(), lines.end());
    std::vector<monrd::Reading> out(fields.size());

    try {
        monrd::Runtime runtime;
        monrd::InputFormat format = runtime.input_format(argv[1]);
        monrd::Locale locale = runtime.locale(argv[2]);
        const double n = static_cast<double>(std::max<std::size_t>(fields.size(), 1));
        std::vector<double> cpu, wall;
        for (int r = 0; r < std::max(rounds, 1); ++r) {
            double cpu_start = thread_cpu_ns();
            auto start = std::chrono::steady_clock::now();
            runtime.read(format, fields, locale, out, {monrd::Mode::strict});
            auto stop = std::chrono::steady_clock::now();
            cpu.push_back((thread_cpu_ns() - cpu_start) / n);
            wall.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / n);
        }
        std::sort(cpu.begin(), cpu.end());
        std::sort(wall.begin(), wall.end());
        std::size_t read = static_cast<std::size_t>(
            std::count_if(out.begin(), out.end(), [](const monrd::Reading &x) { return x.has_value(); }));
        std::printf("fields %zu read %zu ns_per_read %.1f wall_ns_per_read %.1f\n", fields.size(), read,
                    cpu[cpu.size() / 2], wall[wall.size() / 2]);
    } catch (const monrd::Error &e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 2;
    }
    return 0;
}

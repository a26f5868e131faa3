// One program run to its end, without a shell: an argument vector, a time limit, and what it
// wrote on its standard output and error.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace monrd {

struct ProgramRun {
    int spawn_error = 0;     // errno of a program that could not be started, else 0
    bool timed_out = false;  // killed (with its process group) at the time limit
    int exit_status = -1;    // its exit status, or -1 when a signal ended it
    int signal = 0;          // the signal that ended it, or 0
    std::string output;      // standard output and error, in the order written, cut at 64 KiB
};

// Runs program (a path) with argv (argv[0] included) and the given environment ("NAME=value").
// Its standard input is /dev/null. Never throws for the program's own failure: see ProgramRun.
ProgramRun run_program(const std::string &program, const std::vector<std::string> &argv,
                       const std::vector<std::string> &env, std::chrono::milliseconds limit);

// The first directory of PATH (else /usr/bin:/usr/sbin:/bin:/sbin) holding an executable name,
// as a path; empty if none does. A name with a "/" is taken as it stands.
std::string find_program(const std::string &name);

}  // namespace monrd

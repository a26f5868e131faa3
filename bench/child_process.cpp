#include "child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

extern char **environ;

namespace monrd::bench {
namespace {

// The CPU this thread runs on: the child is pinned there, and this thread only waits for it.
int current_cpu()
{
    int cpu = sched_getcpu();
    return cpu >= 0 ? cpu : 0;
}

double seconds(const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// VmHWM of a running process, in kB; 0 when it cannot be read.
long peak_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

}  // namespace

// The child's peak memory is read from /proc while it runs (VmHWM, its own since exec), not
// taken from rusage: a child's ru_maxrss starts from the peak of the process it was spawned
// from, so it would report the benchmark's. The child inherits the core it is pinned to from
// this thread, which is pinned around the spawn.
ChildRun run_pinned(const std::vector<std::string> &args, const std::string &output)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    cpu_set_t before;
    bool pinned = sched_getaffinity(0, sizeof before, &before) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(current_cpu(), &one);
    pinned = pinned && sched_setaffinity(0, sizeof one, &one) == 0;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pinned)
        sched_setaffinity(0, sizeof before, &before);
    if (spawned != 0)
        pid = -1;
    ChildRun run;
    if (pid < 0)
        return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0)
            return run;
        run.max_rss_kb = std::max(run.max_rss_kb, peak_kb(pid));
        usleep(2000);
    }
    run.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace monrd::bench

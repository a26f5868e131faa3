/*
 * Starts a program, gathers its standard output and error through one pipe, and reaps it, killing
 * its process group if the time limit passes. The run goes from spawn to draining the pipe to
 * waiting for the exit, with one deadline shared by the last two steps. Failures are returned in
 * the ProgramRun, not thrown. The path is handed to posix_spawn without a PATH search, so a bare
 * name has to go through find_program first.
 */
#include "host/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace monrd {
namespace {

constexpr std::size_t kMaxOutput = 64 * 1024;

// Owns one descriptor, -1 meaning none. It cannot be copied, since two owners would close the same
// number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The result borrows from texts, which must stay alive and unchanged while it is used. The closing
// null is how posix_spawn finds the end.
std::vector<char *> pointers(std::vector<std::string> &texts)
{
    std::vector<char *> out;
    for (std::string &t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Rounds down, so 0.9 ms left counts as 0. A passed deadline gives 0 too, because poll takes a
// negative timeout as "wait forever".
int remaining_ms(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

void record_status(ProgramRun &run, int status)
{
    if (WIFEXITED(status))
        run.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
}

}  // namespace

ProgramRun run_program(const std::string &program, const std::vector<std::string> &argv,
                       const std::vector<std::string> &env, std::chrono::milliseconds limit)
{
    ProgramRun run;
    int ends[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program; the copies dup2 makes at
    // 1 and 2 do not inherit the flag.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        run.spawn_error = errno;
        return run;
    }
    Fd reader(ends[0]), writer(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writer.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, writer.get(), 2);
    // Its own process group, so that the time limit ends whatever it started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    std::vector<std::string> argv_text = argv, env_text = env;
    std::vector<char *> args = pointers(argv_text), envp = pointers(env_text);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's write end must go before reading: while it is open, read would never report end
    // of file.
    writer.reset();
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        run.spawn_error = spawned;
        return run;
    }

    auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    bool open = true;
    while (open && !run.timed_out) {
        pollfd p{reader.get(), POLLIN, 0};
        int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            run.timed_out = ready == 0;
            break;
        }
        ssize_t got = ::read(reader.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            open = false;
            break;
        }
        // Kept up to the cap, and drained beyond it so that the program never blocks on us.
        std::size_t keep = std::min(static_cast<std::size_t>(got), kMaxOutput - run.output.size());
        // With 65000 bytes held and 4096 read, 536 are kept, reaching 65536; after that keep is 0.
        // The output never exceeds the cap, so the subtraction cannot wrap.
        run.output.append(buffer, keep);
    }

    // The output is closed once the program ends (or hands its descriptors on): wait for it
    // until the deadline.
    int status = 0;
    // Skipped when draining already timed out. WNOHANG gives 0 while the program runs, so the
    // deadline is checked between short sleeps.
    while (!run.timed_out) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            record_status(run, status);
            return run;
        }
        if (done < 0 && errno != EINTR) {
            run.spawn_error = errno;
            return run;
        }
        if (remaining_ms(deadline) == 0)
            run.timed_out = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pid, SIGKILL);
    // Reaps the killed child so that no zombie is left. It may have exited just before the kill,
    // so a timed-out run can still carry an exit status.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    record_status(run, status);
    return run;
}

std::string find_program(const std::string &name)
{
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char *path = std::getenv("PATH");
    std::string_view dirs = path != nullptr && *path != '\0' ? path : "/usr/bin:/usr/sbin:/bin:/sbin";
    while (true) {
        std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty entry is the working directory, which a library should not run programs from.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        // With "/usr/bin::bin:/opt", /usr/bin is tried, the empty entry and the relative "bin" are
        // skipped, and /opt, having no colon after it, is the last.
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace monrd

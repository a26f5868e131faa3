// monread stopped by SIGINT, SIGTERM or SIGHUP while it waits on a pipe that stays open: it
// exits with 128 + the signal, its output ends on the last whole line or row it read (a line or
// row begun in the pipe but not ended is dropped), and the closing messages are said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "monread_runner.h"

namespace {

using monread_test::Scratch;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Enough lines that the output buffer is written out several times before the signal.
constexpr int kLines = 30000;

struct Stopped {
    bool exited = false;  // by exit(), not killed by the signal
    int status = -1;
    std::string out, err;
};

// The process's state letter from /proc: 'S' while it sleeps in a read.
char process_state(pid_t pid)
{
    std::string stat = monread_test::slurp("/proc/" + std::to_string(pid) + "/stat");
    std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

// Runs monread with its standard input a pipe, writes input into it, waits until monread has
// read all of it and sleeps in the next read, then sends signal with the pipe still open.
Stopped stop_while_reading(const std::vector<std::string> &args, const std::string &input, int signal,
                           const std::map<std::string, std::string> &env = {})
{
    Scratch scratch;
    std::string out = scratch.file("stdout"), err = scratch.file("stderr");
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return {};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Whatever this test inherited, monread starts with the signals at their defaults.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (int s : kStopSignals)
        sigaddset(&stops, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &stops);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    monread_test::Run how;
    how.env = env;
    std::vector<std::string> argv_text = {how.program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = monread_test::environment(how);
    std::vector<char *> envp;
    for (auto &e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid;
    int spawned = posix_spawn(&pid, how.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipe_fds[0]);
    Stopped result;
    if (spawned != 0) {
        ::close(pipe_fds[1]);
        result.err = "cannot run " + how.program;
        return result;
    }

    for (std::size_t done = 0; done < input.size();) {
        ssize_t n = ::write(pipe_fds[1], input.data() + done, input.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Waits (without a time limit of its own: ctest has one) for the pipe to be empty and the
    // reader asleep in its next read, twice in a row to be sure.
    for (int asleep = 0; asleep < 2;) {
        int queued = 0;
        ::ioctl(pipe_fds[1], FIONREAD, &queued);
        asleep = queued == 0 && process_state(pid) == 'S' ? asleep + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipe_fds[1]);
    result.exited = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = monread_test::slurp(out);
    result.err = monread_test::slurp(err);
    return result;
}

// Read by one thread, and by four in chunks of 4 KiB (the last whole lines or rows read before
// the signal make the last chunk).
struct Threads {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
};
const std::vector<Threads> kThreads = {{{}, {}}, {{"-j", "4"}, {{"MONREAD_CHUNK_BYTES", "4096"}}}};

std::vector<std::string> with(const Threads &threads, std::vector<std::string> args)
{
    args.insert(args.begin(), threads.args.begin(), threads.args.end());
    return args;
}

std::string signal_name(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

TEST(MonreadSignals, LinesEndOnTheLastWholeLineWithTheSummary)
{
    // Every 100th line is refused, so the closing count says how many lines were read.
    std::string input, expected;
    int refused = 0;
    for (int i = 0; i < kLines; ++i) {
        if (i % 100 == 0) {
            input += "USD 1,5\n";
            expected += ".\n";
            ++refused;
        } else {
            input += "USD " + std::to_string(i) + ".25\n";
            expected += std::to_string(i) + ".25\n";
        }
    }
    input += "USD 77";  // begun, not ended: not a line
    for (const Threads &threads : kThreads)
    for (int signal : kStopSignals) {
        SCOPED_TRACE(signal_name(signal) + (threads.args.empty() ? "" : " with -j 4"));
        Stopped r = stop_while_reading(with(threads, {"--locale", "en_US.UTF-8", "NLMNIUSD"}), input, signal, threads.env);
        EXPECT_TRUE(r.exited) << "killed by the signal";
        EXPECT_EQ(r.status, 128 + signal);
        EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes of output, not " << expected.size()
                                       << "; it ends \"" << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 20)) << "\"";
        EXPECT_EQ(r.err, "monread: stopped by " + signal_name(signal) + " after " + std::to_string(kLines) +
                             " fields\nmonread: fields refused as not plainly an amount: " +
                             std::to_string(refused) + " of " + std::to_string(kLines) + "\n");
    }
}

TEST(MonreadSignals, TablesEndOnTheLastWholeRowWithTheSummary)
{
    std::string input = "amount,name\n", expected = "amount,amount_value,name\n";
    for (int i = 0; i < kLines; ++i) {
        input += "USD " + std::to_string(i) + ".25,n" + std::to_string(i) + "\n";
        expected += "USD " + std::to_string(i) + ".25," + std::to_string(i) + ".25,n" + std::to_string(i) + "\n";
    }
    input += "USD 77,\"a name not yet closed";  // the row in hand: dropped, not written half
    for (const Threads &threads : kThreads)
    for (int signal : kStopSignals) {
        SCOPED_TRACE(signal_name(signal) + (threads.args.empty() ? "" : " with -j 4"));
        Stopped r = stop_while_reading(with(threads, {"--locale", "en_US.UTF-8", "--csv", "-c", "amount", "NLMNIUSD"}),
                                       input, signal, threads.env);
        EXPECT_TRUE(r.exited) << "killed by the signal";
        EXPECT_EQ(r.status, 128 + signal);
        EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes of output, not " << expected.size()
                                       << "; it ends \"" << r.out.substr(r.out.size() - std::min<std::size_t>(r.out.size(), 20)) << "\"";
        EXPECT_EQ(r.err, "monread: stopped by " + signal_name(signal) + "\nmonread: " + std::to_string(kLines) +
                             " rows read; \"amount\": 0 missing, 0 refused, 0 cut\n");
    }
}

}  // namespace

// peak_memory OUTPUT PROGRAM [ARG...]: runs PROGRAM with its standard output to the file OUTPUT
// and its standard error as this one's, then prints "<exit status> <peak memory in kB>".
//
// The peak is the child's ru_maxrss. A child's starts from the peak of the process it was spawned
// from, so it is measured from here, a small program that holds nothing: spawned from a test that
// built tens of MB of input, the child would report the test's peak, not its own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_memory OUTPUT PROGRAM [ARG...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "peak_memory: cannot run %s: %s\n", argv[2], std::strerror(spawned));
        return 2;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        std::fprintf(stderr, "peak_memory: cannot wait for %s: %s\n", argv[2], std::strerror(errno));
        return 2;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%d %ld\n", code, usage.ru_maxrss);
    return 0;
}

// The built monread run as a user runs it: a clean environment (no locale variables, no module or
// locale path), standard input from a string, standard output and error captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace monread_test {

namespace fs = std::filesystem;

struct Result {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// A scratch directory, removed with what is in it.
class Scratch {
public:
    Scratch()
    {
        char pattern[] = "/tmp/monread-test-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~Scratch()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    std::string write(const std::string &name, const std::string &content) const
    {
        std::ofstream(file(name), std::ios::binary) << content;
        return file(name);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

inline std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Run {
    std::vector<std::string> args;  // after the program's name
    std::string input;
    std::map<std::string, std::string> env;
    std::string stdout_to;  // a file (such as /dev/full) instead of the captured output
    std::string program = MONRD_TEST_MONREAD;
    std::string directory;  // where it runs; empty: here
};

// The environment of a run: the inherited one without locale and monrd variables, then how.env.
inline std::vector<std::string> environment(const Run &how)
{
    // A variable the run sets replaces the inherited one: the program would see only the first
    // of two entries of the same name, which is the inherited one.
    std::vector<std::string> env_text;
    std::string lsan = "LSAN_OPTIONS=";
    for (char **e = environ; *e != nullptr; ++e) {
        std::string_view entry = *e;
        std::string_view name = entry.substr(0, entry.find('='));
        bool scrubbed = how.env.count(std::string(name)) != 0;
        for (std::string_view prefix : {"LC_", "LANG", "LANGUAGE", "LOCPATH", "MONRD_"})
            scrubbed = scrubbed || name.substr(0, prefix.size()) == prefix;
        if (scrubbed)
            continue;
        if (name == "LSAN_OPTIONS")
            lsan = std::string(entry) + ":";
        else
            env_text.push_back(*e);
    }
    // In a build with sanitizers, the leak checker's summary would add to standard error.
    if (how.env.count("LSAN_OPTIONS") == 0)
        env_text.push_back(lsan + "print_suppressions=0");
    for (const auto &[name, value] : how.env)
        env_text.push_back(name + "=" + value);
    return env_text;
}

inline Result run(const Run &how)
{
    Scratch scratch;
    std::string in = scratch.write("stdin", how.input);
    std::string out = how.stdout_to.empty() ? scratch.file("stdout") : how.stdout_to;
    std::string err = scratch.file("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!how.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, how.directory.c_str());

    std::vector<std::string> argv_text = {how.program};
    argv_text.insert(argv_text.end(), how.args.begin(), how.args.end());
    std::vector<char *> argv;
    for (auto &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_text = environment(how);
    std::vector<char *> envp;
    for (auto &e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Result result;
    pid_t pid;
    int spawned = posix_spawn(&pid, how.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.err = "cannot run " + how.program + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = how.stdout_to.empty() ? slurp(out) : "";
    result.err = slurp(err);
    return result;
}

}  // namespace monread_test

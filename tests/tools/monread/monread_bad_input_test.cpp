// Bad input through the built monread: invalid UTF-8, NUL bytes inside lines, lines of a
// megabyte, binary garbage, no final newline. Whatever comes in, monread ends normally with
// status 0 and prints exactly one line per input line, a number or ".", in input order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Runs the built program as a child process on damaged or extreme input and checks what it prints
// line by line. monread() puts the input in a file in a fresh directory, spawns the program, waits
// for it and reads both output files back into an Outcome before the directory goes. input_lines()
// says how many lines are due, output_lines() splits what came, and is_reading() judges the form
// of a line. The first test takes its cases from bad_inputs() and gives each one both ways, by
// --input and on standard input; the second sends random bytes through three input formats.
extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct Outcome {
    // A death by signal 11 shows as 139, and -1 stays when the program could not be started, so
    // neither passes for the 0 the tests ask for.
    int status = -1;  // exit status, or 128 + the signal that ended it
    std::string out, err;
};

std::string slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // For an empty file this inserts nothing and sets failbit on s, yet str() still returns "", as
    // the case without input needs.
    s << in.rdbuf();
    return s.str();
}

// monread with args, input in a file that is either standard input or named by --input.
Outcome monread(const std::vector<std::string> &args, const std::string &input, bool via_stdin)
{
    char pattern[] = "/tmp/monread-bad-input-XXXXXX";
    // mkdtemp writes the name it made over the X's, so the pattern must be a writable array.
    fs::path dir = ::mkdtemp(pattern);
    fs::path in = dir / "input", out = dir / "stdout", err = dir / "stderr";
    // The temporary stream is closed at the end of this statement, so the whole input is on disk
    // before the child opens it.
    std::ofstream(in, std::ios::binary) << input;

    std::vector<std::string> argv_text = {MONRD_TEST_MONREAD};
    if (!via_stdin)
        argv_text.insert(argv_text.end(), {"--input", in.string()});
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers lead into argv_text, which must not change from here until the spawn.
    std::vector<char *> argv;
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The locale comes from --locale alone, and the sanitizers' summaries stay out of stderr.
    std::vector<std::string> env_text;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        // A prefix test: "LANG" drops LANGUAGE as well, while entries such as PATH are passed on.
        if (entry.rfind("LC_", 0) != 0 && entry.rfind("LANG", 0) != 0 && entry.rfind("MONRD_", 0) != 0)
            env_text.push_back(entry);
    }
    std::vector<char *> envp;
    for (std::string &e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, via_stdin ? in.c_str() : "/dev/null", O_RDONLY, 0);
    // Output goes to files because it is read only after the wait: a child that filled a pipe
    // nobody reads would block for good.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome run;
    pid_t pid;
    // posix_spawn returns the error number itself, which is why strerror gets spawned and not
    // errno.
    int spawned = posix_spawn(&pid, MONRD_TEST_MONREAD, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.out = slurp(out);
        run.err = slurp(err);
    } else {
        ADD_FAILURE() << "cannot run " << MONRD_TEST_MONREAD << ": " << std::strerror(spawned);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return run;
}

// Lines as monread counts them: each "\n" ends one, and a last line without one is a line.
size_t input_lines(const std::string &input)
{
    size_t n = 0;
    for (char c : input)
        n += c == '\n';
    // "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and "" gives 0; the empty test comes first because
    // back() needs a character.
    return n + (!input.empty() && input.back() != '\n');
}

std::vector<std::string> output_lines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool is_reading(const std::string &line)
{
    if (line == ".")
        return true;
    char *end = nullptr;
    std::strtod(line.c_str(), &end);
    // The number must reach the end of the line, so "12x" fails; on an empty line end is already
    // there, hence the separate test.
    return !line.empty() && end == line.c_str() + line.size();
}

std::string garbage(size_t size, unsigned seed)
{
    // The standard fixes the sequence of mt19937 for a seed, so a failure comes back with the same
    // bytes on the next run.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

const std::string kMegabyte(size_t{1} << 20, '7');

// Line numbers in known count from 0. A case without known lines is still held to the line count
// and the form of its lines.
struct BadInput {
    const char *what;
    std::string input;
    // Lines whose reading is known: (line number, expected output).
    std::vector<std::pair<size_t, std::string>> known;
};

std::vector<BadInput> bad_inputs()
{
    // "\xff\xfe" stands apart from "12.50" because a hex escape takes in the hex digits after it;
    // the s suffix keeps the NUL bytes, at which a plain literal would end.
    return {
        {"invalid UTF-8", "\xff\xfe" "12.50\n\xc3\x28 1.5\n\xe2\x82\n\xed\xa0\x80 3\nUS$ 4.25\n", {{4, "4.25"}}},
        {"NUL bytes inside lines", "12\0.50\n\0\0\0\nUS$\0 5\n6.75\n"s, {{3, "6.75"}}},
        {"lines of a megabyte", kMegabyte + "\nUS$ 2.50\n" + kMegabyte + "1\n" + "US$1 \n" + kMegabyte,
         {{1, "2.5"}, {3, "1"}}},
        {"binary garbage", garbage(1 << 16, 1) + "\nUS$ 9.5\n" + garbage(1 << 12, 2), {}},
        {"no final newline", "1.50\n2.50", {{0, "1.5"}, {1, "2.5"}}},
        {"empty lines and carriage returns", "\n\r\n\r\r\n1\r\n", {{0, "."}, {1, "."}, {3, "1"}}},
        {"nothing at all", "", {}},
    };
}

TEST(MonreadBadInput, OneLinePerInputLineAndExitStatus0)
{
    for (const BadInput &c : bad_inputs()) {
        for (bool via_stdin : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (via_stdin ? " on standard input" : " in --input"));
            Outcome r = monread({"--locale", "en_US.UTF-8", "NLMNLUSD"}, c.input, via_stdin);
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> lines = output_lines(r.out);
            ASSERT_EQ(lines.size(), input_lines(c.input)) << r.err;
            // getline accepts a last line without "\n", so output_lines() cannot show that the
            // final newline is lost; this does.
            EXPECT_TRUE(r.out.empty() || r.out.back() == '\n');
            for (size_t i = 0; i < lines.size(); i++)
                EXPECT_TRUE(is_reading(lines[i])) << "line " << i << ": «" << lines[i] << "»";
            for (const auto &[line, expected] : c.known)
                EXPECT_EQ(lines.at(line), expected) << "line " << line;
        }
    }
}

TEST(MonreadBadInput, GarbageInEveryInputFormatFamily)
{
    std::string input = garbage(1 << 15, 3) + "\nEUR 1.234,50\n";
    for (const char *informat : {"NLMNLEUR", "NLMNIEUR", "NLMNIEUR8.2"}) {
        SCOPED_TRACE(informat);
        Outcome r = monread({"--locale", "de_DE.UTF-8", informat}, input, true);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = output_lines(r.out);
        ASSERT_EQ(lines.size(), input_lines(input));
        for (const std::string &line : lines)
            EXPECT_TRUE(is_reading(line)) << "«" << line << "»";
    }
}

}  // namespace

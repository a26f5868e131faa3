#include "host/locale_compiler.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "host/child_process.h"
#include "host/host_block.h"
#include "host/locale_source.h"
#include "host/locpath_load.h"

extern char **environ;

namespace monrd {
namespace {

namespace fs = std::filesystem;

constexpr const char *kLockName = ".lock";
constexpr std::string_view kTemporaryPrefix = ".tmp-";
// Enough of localedef's message to say what went wrong, short enough for one line.
constexpr std::size_t kMaxMessage = 300;
// Long enough for the holder's compile and then some.
constexpr std::chrono::seconds kLockWaitLimit = 2 * kLocaledefLimit;

std::string nonempty_env(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The files newlocale(LC_ALL_MASK) opens, LC_MONETARY (the one read here) first. localedef
// leaves a file it could not write empty, and may still exit 1 as on a mere warning (a full
// disk does that): a compile is whole only when every one of them has bytes.
constexpr const char *kCategoryFiles[] = {
    "LC_MONETARY", "LC_CTYPE",     "LC_NUMERIC", "LC_TIME",       "LC_COLLATE",     "LC_PAPER",
    "LC_NAME",     "LC_ADDRESS",   "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION",
    "LC_MESSAGES/SYS_LC_MESSAGES",
};

// What is wrong with a compiled locale's files, or empty when each is there with bytes in it.
std::string missing_file(const fs::path &dir)
{
    for (const char *file : kCategoryFiles) {
        std::error_code error;
        fs::file_status status = fs::symlink_status(dir / file, error);
        if (error || !fs::is_regular_file(status))
            return std::string("without writing ") + file;
        std::uintmax_t size = fs::file_size(dir / file, error);
        if (error || size == 0)
            return std::string("leaving ") + file + " empty (is the disk full?)";
    }
    return {};
}

// glibc's memory of failed loads is per spelling of LOCPATH (locpath_load.h): once a cache entry
// failed to open, the cache is asked under a spelling not used for it before ("<cache>/.",
// "<cache>/./.", ...), so that the entry that replaced it is read, not the old answer.
class CacheSpellings {
public:
    std::string next(const std::string &cache, const std::string &entry)
    {
        std::lock_guard lock(mutex_);
        std::string path = cache;
        for (unsigned i = failures_[cache + "/" + entry]; i > 0; --i)
            path += "/.";
        return path;
    }
    void failed(const std::string &cache, const std::string &entry)
    {
        std::lock_guard lock(mutex_);
        ++failures_[cache + "/" + entry];
    }

private:
    std::mutex mutex_;
    std::map<std::string, unsigned> failures_;
};

CacheSpellings &cache_spellings()
{
    static CacheSpellings *instance = new CacheSpellings;  // kept to the end, as loaded locales are
    return *instance;
}

// The cache's entry, loaded; null when there is none, or when glibc does not open it (then it
// is damaged, and is noted so that the next look reads afresh).
locale_t load_cached(const std::string &cache, const std::string &entry, const std::string &name)
{
    std::error_code error;
    if (!fs::is_directory(fs::path(cache) / entry, error))
        return locale_t{};
    int load_error = 0;
    if (locale_t locale = load_with_locpath(cache_spellings().next(cache, entry), name, load_error))
        return locale;
    cache_spellings().failed(cache, entry);
    return locale_t{};
}

// mkdir -p, private to the user as the cache folder's rules ask.
void make_directories(const std::string &dir)
{
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string prefix = dir.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throw HostError("cannot create the locale cache " + dir + ": " + prefix + ": " +
                            std::strerror(errno));
        if (slash == std::string::npos)
            return;
    }
}

// An exclusive flock on the cache's lock file, for as long as it lives. Its holder compiles
// within kLocaledefLimit, so a lock held much longer belongs to a process that is stuck: the
// wait for it is bounded too.
class CacheLock {
public:
    explicit CacheLock(const std::string &dir)
    {
        std::string path = dir + "/" + kLockName;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            throw HostError("cannot open the locale cache's lock " + path + ": " + std::strerror(errno));
        auto deadline = std::chrono::steady_clock::now() + kLockWaitLimit;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            bool held = error == EWOULDBLOCK || error == EINTR;
            if (!held || std::chrono::steady_clock::now() >= deadline) {
                ::close(fd_);
                throw HostError(held ? "another process has held " + path + " for " +
                                           std::to_string(kLockWaitLimit.count()) + " s"
                                     : "cannot lock " + path + ": " + std::strerror(error));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~CacheLock() { ::close(fd_); }  // closing releases the lock
    CacheLock(const CacheLock &) = delete;
    CacheLock &operator=(const CacheLock &) = delete;

private:
    int fd_ = -1;
};

// A fresh directory in the cache, removed with what is left in it.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string &cache)
    {
        std::string pattern = cache + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw HostError("cannot create a directory in the locale cache " + cache + ": " +
                            std::strerror(errno));
        path_ = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Left by a process that ended while compiling. Only the lock's holder compiles, so under the
// lock every one of them is stale.
void remove_stale_temporaries(const std::string &cache)
{
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(cache, error))
        if (entry.path().filename().string().starts_with(kTemporaryPrefix)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
}

std::string localedef_program()
{
    std::string configured = nonempty_env("MONRD_LOCALEDEF");
    std::string program = find_program(configured.empty() ? "localedef" : configured);
    if (program.empty())
        throw HostError(configured.empty()
                            ? "localedef was not found on PATH (it comes with the C library, "
                              "package \"libc-bin\"; or set MONRD_LOCALEDEF)"
                            : "localedef \"" + configured + "\" (MONRD_LOCALEDEF) was not found "
                              "or cannot be run");
    return program;
}

// The caller's environment, with localedef's sources and plain messages.
std::vector<std::string> localedef_environment()
{
    std::vector<std::string> env;
    for (char **e = environ; e != nullptr && *e != nullptr; ++e) {
        std::string_view entry = *e;
        if (!entry.starts_with("I18NPATH=") && !entry.starts_with("LC_ALL="))
            env.emplace_back(entry);
    }
    env.push_back(std::string("I18NPATH=") + kLocaleSourcesDir);
    env.push_back("LC_ALL=C");
    return env;
}

// localedef's errors on one line: its "[error]" lines if it wrote any, else all it wrote.
std::string shorten(const std::string &output)
{
    std::vector<std::string> lines, errors;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty()) {
            (line.find("[error]") != std::string::npos ? errors : lines).push_back(line);
        }
        start = end + 1;
    }
    const std::vector<std::string> &shown = errors.empty() ? lines : errors;
    std::string text;
    for (const std::string &line : shown)
        text += (text.empty() ? "" : "; ") + line;
    if (text.empty())
        return "it wrote nothing";
    if (text.size() > kMaxMessage)
        text = text.substr(0, kMaxMessage) + "...";
    return text;
}

// Compiles into output and loads it from there: a locale that does not open is not kept.
locale_t run_localedef(const std::string &program, const std::string &name, const LocaleSource &source,
                       const std::string &output)
{
    // -c: localedef exits 1 on mere warnings (characters a charmap lacks) and writes nothing
    // without it; whether the result is whole is checked here.
    std::vector<std::string> argv = {program, "-c", "-i", source.input, "-f", source.charmap, output};
    ProgramRun run = run_program(program, argv, localedef_environment(), kLocaledefLimit);
    std::string what = "cannot compile locale \"" + name + "\" with " + program + " -i " +
                       source.input + " -f " + source.charmap + ": ";
    if (run.spawn_error != 0)
        throw HostError(what + std::strerror(run.spawn_error));
    if (run.timed_out)
        throw HostError(what + "it did not finish within " +
                        std::to_string(kLocaledefLimit.count()) + " s and was stopped");
    if (run.exit_status != 0 && run.exit_status != 1)
        throw HostError(what + (run.signal != 0 ? "ended by signal " + std::to_string(run.signal)
                                                : "exit " + std::to_string(run.exit_status)) +
                        ": " + shorten(run.output));
    std::string exited = "exit " + std::to_string(run.exit_status);
    if (std::string missing = missing_file(output); !missing.empty())
        throw HostError(what + exited + " " + missing + ": " + shorten(run.output));
    // A folder of its own, never looked at before: glibc has no old answer for it.
    int error = 0;
    locale_t locale = load_with_locpath(fs::path(output).parent_path().string(), name, error);
    if (locale == locale_t{})
        throw HostError(what + exited + ", but what it wrote cannot be opened (" +
                        std::strerror(error) + "): " + shorten(run.output));
    return locale;
}

}  // namespace

bool locale_compiling_enabled() { return nonempty_env("MONRD_LOCALE_COMPILE") != "0"; }

std::string locale_cache_directory()
{
    // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules say.
    std::string base = nonempty_env("XDG_CACHE_HOME");
    if (base.empty() || base.front() != '/') {
        std::string home = nonempty_env("HOME");
        if (home.empty())
            throw HostError("no locale cache: neither XDG_CACHE_HOME nor HOME is set");
        std::error_code error;
        fs::path absolute = fs::absolute(home, error);
        base = (error ? fs::path(home) : absolute).string() + "/.cache";
    }
    std::string dir = fs::path(base + "/monrd/locales").lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

locale_t compile_locale(const std::string &name, const LocaleNotice &notice)
{
    LocaleSource source = find_locale_source(name, kLocaleSourcesDir);
    std::string cache = locale_cache_directory();
    if (cache.find(':') != std::string::npos)
        throw HostError("the locale cache " + cache + " cannot be searched: its name holds a \":\"");
    if (locale_t cached = load_cached(cache, source.directory, name))
        return cached;

    std::string program = localedef_program();
    if (notice)
        notice("compiling locale " + name + " for first use\u2026");
    make_directories(cache);
    CacheLock lock(cache);
    // Another process may have compiled it, or replaced a damaged one, while we waited.
    if (locale_t cached = load_cached(cache, source.directory, name))
        return cached;
    remove_stale_temporaries(cache);
    // Whatever stands there does not open: made by hand, cut short, or written to a full disk.
    fs::path target = fs::path(cache) / source.directory;
    std::error_code error;
    fs::remove_all(target, error);

    TemporaryDirectory temporary(cache);
    std::string output = temporary.path() + "/" + source.directory;
    locale_t compiled = run_localedef(program, name, source, output);
    // The locale's files are mapped: it stays good when its folder is renamed.
    if (::rename(output.c_str(), target.c_str()) != 0) {
        int rename_error = errno;
        freelocale(compiled);
        throw HostError("cannot move the compiled locale \"" + name + "\" into " + target.string() +
                        ": " + std::strerror(rename_error));
    }
    return compiled;
}

}  // namespace monrd

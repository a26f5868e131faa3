// Locales compiled on first use into the user's cache: on a machine that has neither the locale
// nor the build's copy of it, from threads and processes at once, and every way it can fail.
// Each test has a cache of its own (XDG_CACHE_HOME) and an empty locale directory
// (MONRD_LOCALE_PATH), so that only the system's locales and the compiler can serve a name.
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/child_process.h"
#include "host/host_block.h"
#include "host/host_services.h"
#include "host/locale_compiler.h"
#include "host/locale_source.h"
#include "host/locpath_load.h"

namespace {

namespace fs = std::filesystem;
using monrd::HostError;

// Sets variables for one test and puts back what was there.
class EnvironmentGuard {
public:
    ~EnvironmentGuard()
    {
        for (const auto &[name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    void set(const std::string &name, const std::string &value)
    {
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string &name)
    {
        save(name);
        unsetenv(name.c_str());
    }

private:
    void save(const std::string &name)
    {
        if (saved_.count(name) == 0) {
            const char *value = std::getenv(name.c_str());
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

bool system_has(const std::string &name)
{
    EnvironmentGuard env;
    env.unset("LOCPATH");
    locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), locale_t{});
    if (locale == locale_t{})
        return false;
    freelocale(locale);
    return true;
}

bool have_sources() { return fs::is_directory(std::string(monrd::kLocaleSourcesDir) + "/locales"); }

std::string item(std::uint64_t handle, std::int32_t number)
{
    const lcitem *record = nullptr;
    if (monrd_host_wzsxglc(handle, number, &record) != 0 || record == nullptr)
        return "<none>";
    return std::string(record->text, static_cast<std::size_t>(record->length));
}

std::string slurp(const fs::path &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t line_count(const fs::path &path)
{
    std::string text = slurp(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What the cache folder holds, hidden names included, sorted.
std::vector<std::string> entries(const fs::path &dir)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry &e : fs::directory_iterator(dir, error))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CompiledLocales : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/monrd-compile-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "no-locales");
        env_.set("XDG_CACHE_HOME", (root_ / "cache").string());
        env_.set("MONRD_LOCALE_PATH", (root_ / "no-locales").string());
        env_.unset("MONRD_LOCALEDEF");
        env_.unset("MONRD_LOCALE_COMPILE");
        env_.unset("LOCPATH");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path cache() const { return root_ / "cache" / "monrd" / "locales"; }
    fs::path runs() const { return root_ / "localedef-runs"; }

    // A localedef on trial: a shell script that notes each run in runs(), then does body
    // (with $6 the output directory).
    void use_localedef(const std::string &body)
    {
        fs::path script = root_ / "localedef";
        std::ofstream(script) << "#!/bin/sh\necho \"$*\" >> '" << runs().string() << "'\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        env_.set("MONRD_LOCALEDEF", script.string());
    }
    // The real localedef, each run counted.
    void use_counted_localedef()
    {
        std::string real = monrd::find_program("localedef");
        ASSERT_FALSE(real.empty()) << "no localedef on PATH";
        use_localedef("exec '" + real + "' \"$@\"");
    }
    // One that takes its time and writes the build's en_US.UTF-8: quick, and slow enough that
    // callers who ask at once overlap.
    void use_copying_localedef(const std::string &then = "")
    {
        use_localedef("sleep 0.5\nmkdir \"$6\" && cp -R '" MONRD_TEST_LOCALE_DIR "/en_US.UTF-8/.' \"$6\"/\n" + then);
    }

    std::string open_error(const std::string &name)
    {
        try {
            monrd::open_locale(name);
        } catch (const HostError &e) {
            return e.what();
        }
        return "<opened>";
    }

    fs::path root_;
    EnvironmentGuard env_;
};

TEST_F(CompiledLocales, AustralianLocaleOnAMachineThatLacksIt)
{
    if (!have_sources())
        GTEST_SKIP() << "no locale sources on this machine";
    if (system_has("en_AU.UTF-8"))
        GTEST_SKIP() << "this machine has en_AU.UTF-8 installed";
    use_counted_localedef();
    std::vector<std::string> notices;
    monrd::LocaleNotice note = [&](std::string_view message) { notices.emplace_back(message); };

    std::uint64_t handle = monrd::open_locale("en_AU.UTF-8", {}, note);
    EXPECT_EQ(notices, (std::vector<std::string>{"compiling locale en_AU.UTF-8 for first use\u2026"}));
    EXPECT_EQ(item(handle, 155), "AUD ");
    EXPECT_EQ(item(handle, 156), "$");
    EXPECT_EQ(item(handle, 157), ".");
    EXPECT_EQ(item(handle, 158), ",");
    EXPECT_EQ(monrd::locale_codeset(handle), "UTF-8");
    EXPECT_TRUE(fs::is_regular_file(cache() / "en_AU.utf8" / "LC_MONETARY"));

    // glibc's own spelling of the codeset is the same locale: found in the cache, not compiled again
    std::uint64_t same = monrd::open_locale("en_AU.utf8", {}, note);
    EXPECT_EQ(item(same, 155), "AUD ");
    EXPECT_EQ(line_count(runs()), 1u);
    EXPECT_EQ(notices.size(), 1u) << "told of a compile that did not run";
    EXPECT_EQ(entries(cache()), (std::vector<std::string>{".lock", "en_AU.utf8"}));
}

TEST_F(CompiledLocales, EuroModifierTakesItsCharmapFromTheSupportedList)
{
    if (!have_sources())
        GTEST_SKIP() << "no locale sources on this machine";
    if (system_has("de_AT@euro"))
        GTEST_SKIP() << "this machine has de_AT@euro installed";
    use_counted_localedef();
    std::uint64_t handle = monrd::open_locale("de_AT@euro");
    EXPECT_EQ(monrd::locale_codeset(handle), "ISO-8859-15");
    EXPECT_EQ(item(handle, 156), "\xA4");  // the euro sign in Latin-9
    // compiled beside the cache's locales, then renamed into place
    std::string run = slurp(runs());
    EXPECT_EQ(run.rfind("-c -i de_AT@euro -f ISO-8859-15 " + cache().string() + "/.tmp-", 0), 0u) << run;
    EXPECT_TRUE(run.ends_with("/de_AT@euro\n")) << run;
    EXPECT_EQ(entries(cache()), (std::vector<std::string>{".lock", "de_AT@euro"}));
}

TEST_F(CompiledLocales, ThreadsAskingAtOnceCompileItOnce)
{
    if (!have_sources() || system_has("es_MX.UTF-8"))
        GTEST_SKIP() << "no locale sources, or es_MX.UTF-8 installed";
    use_copying_localedef();
    std::vector<std::uint64_t> got(8, 0);
    std::vector<std::string> errors(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t)
        threads.emplace_back([&, t] {
            try {
                got[t] = monrd::open_locale("es_MX.UTF-8");
            } catch (const HostError &e) {
                errors[t] = e.what();
            }
        });
    for (auto &thread : threads)
        thread.join();
    for (std::size_t t = 0; t < got.size(); ++t) {
        EXPECT_EQ(errors[t], "") << "thread " << t;
        EXPECT_EQ(got[t], got[0]) << "thread " << t;
    }
    EXPECT_EQ(item(got[0], 155), "USD ");  // what the copying localedef wrote
    EXPECT_EQ(line_count(runs()), 1u);
}

// Processes share nothing but the cache folder: the lock and the rename keep them apart.
TEST_F(CompiledLocales, ProcessesAskingAtOnceCompileItOnce)
{
    if (!have_sources() || system_has("en_ZA.UTF-8"))
        GTEST_SKIP() << "no locale sources, or en_ZA.UTF-8 installed";
    use_copying_localedef();
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(start[1]);
            char byte;
            (void)!::read(start[0], &byte, 1);  // all start when the parent closes its end
            int status = 1;
            try {
                status = item(monrd::open_locale("en_ZA.UTF-8"), 155) == "USD " ? 0 : 2;
            } catch (...) {
                status = 3;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    EXPECT_EQ(line_count(runs()), 1u);
    EXPECT_EQ(entries(cache()), (std::vector<std::string>{".lock", "en_ZA.utf8"}));
}

// What an earlier run left behind: a temporary directory of a process that was killed, and a
// locale directory that is not whole. Neither is taken; both are cleared.
TEST_F(CompiledLocales, LeftoversInTheCacheAreNotTaken)
{
    if (!have_sources() || system_has("pt_PT.UTF-8"))
        GTEST_SKIP() << "no locale sources, or pt_PT.UTF-8 installed";
    fs::create_directories(cache() / ".tmp-A1b2C3" / "pt_PT.utf8");
    fs::create_directories(cache() / "pt_PT.utf8");
    std::ofstream(cache() / "pt_PT.utf8" / "LC_CTYPE") << "half";
    use_copying_localedef();
    std::uint64_t handle = monrd::open_locale("pt_PT.UTF-8");
    EXPECT_EQ(item(handle, 155), "USD ");
    EXPECT_EQ(entries(cache()), (std::vector<std::string>{".lock", "pt_PT.utf8"}));
    EXPECT_TRUE(fs::is_regular_file(cache() / "pt_PT.utf8" / "LC_MONETARY"));
}

// localedef exits 1 on mere warnings and still writes a usable locale: that is taken.
TEST_F(CompiledLocales, WarningsWithACompleteLocaleAreAccepted)
{
    if (!have_sources() || system_has("fr_BE.UTF-8"))
        GTEST_SKIP() << "no locale sources, or fr_BE.UTF-8 installed";
    use_copying_localedef("echo '[warning] character map lacks <U20AC>' >&2\nexit 1");
    EXPECT_EQ(item(monrd::open_locale("fr_BE.UTF-8"), 155), "USD ");
}

// localedef on a full disk: it leaves its files empty and exits 1, as it does on mere warnings.
// Nothing of that may reach the cache, and once there is room the same locale compiles.
TEST_F(CompiledLocales, AFullDiskLeavesNothingInTheCache)
{
    if (!have_sources() || system_has("en_NZ.UTF-8"))
        GTEST_SKIP() << "no locale sources, or en_NZ.UTF-8 installed";
    use_localedef("mkdir -p \"$6/LC_MESSAGES\" && cd \"$6\" || exit 4\n"
                  "for f in LC_ADDRESS LC_COLLATE LC_CTYPE LC_IDENTIFICATION LC_MEASUREMENT LC_MONETARY "
                  "LC_NAME LC_NUMERIC LC_PAPER LC_TELEPHONE LC_TIME LC_MESSAGES/SYS_LC_MESSAGES; do : > $f; done\n"
                  "echo '[warning] cannot write output file: No space left on device' >&2\nexit 1");
    std::string message = open_error("en_NZ.UTF-8");
    EXPECT_EQ(message.rfind("locale \"en_NZ.UTF-8\" is not available: ", 0), 0u) << message;
    EXPECT_NE(message.find("exit 1 leaving LC_MONETARY empty (is the disk full?)"), std::string::npos) << message;
    EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    EXPECT_EQ(entries(cache()), (std::vector<std::string>{".lock"}));

    use_counted_localedef();
    std::uint64_t handle = monrd::open_locale("en_NZ.UTF-8");
    EXPECT_EQ(item(handle, 155), "NZD ");
    EXPECT_EQ(item(handle, 156), "$");
    EXPECT_EQ(entries(cache()), (std::vector<std::string>{".lock", "en_NZ.utf8"}));
}

// An entry already in the cache that glibc does not open (written to a full disk by an older
// compile, or cut short) is compiled again and replaced, not reported as unreadable for ever.
TEST_F(CompiledLocales, DamagedEntriesInTheCacheAreReplaced)
{
    struct Case {
        const char *locale, *entry;
        const char *damage;  // sh, run in the entry
    };
    const Case cases[] = {
        {"it_IT.UTF-8", "it_IT.utf8", "for f in LC_* LC_MESSAGES/*; do [ -f $f ] && : > $f; done"},
        {"nl_NL.UTF-8", "nl_NL.utf8", "truncate -s 100 LC_CTYPE"},
        {"fr_CH.UTF-8", "fr_CH.utf8", "truncate -s 20 LC_MONETARY"},
        {"es_ES.UTF-8", "es_ES.utf8", "rm LC_COLLATE"},
    };
    if (!have_sources())
        GTEST_SKIP() << "no locale sources on this machine";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        if (system_has(c.locale))
            continue;
        fs::create_directories(cache());
        fs::copy(MONRD_TEST_LOCALE_DIR "/en_US.UTF-8", cache() / c.entry, fs::copy_options::recursive);
        ASSERT_EQ(std::system(("cd '" + (cache() / c.entry).string() + "' && " + c.damage).c_str()), 0);
        use_copying_localedef();
        fs::remove(runs());
        std::vector<std::string> notices;
        std::uint64_t handle = monrd::open_locale(c.locale, {}, [&](std::string_view m) { notices.emplace_back(m); });
        EXPECT_EQ(item(handle, 155), "USD ");  // what the copying localedef wrote
        EXPECT_EQ(line_count(runs()), 1u);
        EXPECT_EQ(notices.size(), 1u);
        EXPECT_GT(fs::file_size(cache() / c.entry / "LC_CTYPE"), 100u);
        // glibc remembers it failed to open the damaged entry: the mended one is still found
        // under the codeset's other spelling, without compiling it again
        std::string other = std::string(c.locale).replace(std::string(c.locale).find("UTF-8"), 5, "utf8");
        EXPECT_EQ(item(monrd::open_locale(other), 155), "USD ");
        EXPECT_EQ(line_count(runs()), 1u);
        fs::remove_all(cache() / c.entry);
    }
}

struct FailureCase {
    const char *label;
    const char *locale;
    const char *localedef;  // script body; nullptr: the real one, counted
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
    std::vector<std::string> says;  // each must be in the message
    std::size_t runs;               // localedef runs expected
};

void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.label; }

class CompileFailures : public CompiledLocales, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CompileFailures, SayWhatIsMissingAndLeaveNothingBehind)
{
    const FailureCase &c = GetParam();
    if (!have_sources())
        GTEST_SKIP() << "no locale sources on this machine";
    if (system_has(c.locale))
        GTEST_SKIP() << "this machine has " << c.locale << " installed";
    if (c.localedef != nullptr)
        use_localedef(c.localedef);
    else
        use_counted_localedef();
    for (const auto &[name, value] : c.set)
        env_.set(name, name == "PATH" ? (root_ / value).string() : value);
    for (const std::string &name : c.unset)
        env_.unset(name);

    std::string message = open_error(c.locale);
    EXPECT_EQ(message.rfind("locale \"" + std::string(c.locale) + "\" is not available: ", 0), 0u) << message;
    for (const std::string &part : c.says)
        EXPECT_NE(message.find(part), std::string::npos) << "no \"" << part << "\" in: " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(line_count(runs()), c.runs);
    // nothing half made stays in the cache
    for (const std::string &name : entries(cache()))
        EXPECT_EQ(name, ".lock");
}

const FailureCase kFailures[] = {
    {"NoSuchSource", "xx_YY.UTF-8", nullptr, {}, {},
     {"no such locale in the system's locale sources", "/usr/share/i18n/locales/xx_YY"}, 0},
    {"NoSuchCharmap", "en_AU.NO-SUCH-9", nullptr, {}, {},
     {"no such locale in the system's locale sources", "no charmap for the codeset \"NO-SUCH-9\""}, 0},
    {"CodesetSpellingGlibcDoesNotResolve", "en_AU.UTF--8", nullptr, {}, {},
     {"the C library does not resolve the codeset spelling \"UTF--8\"", "\"en_AU.UTF-8\""}, 0},
    {"IsoCodesetWithoutItsPrefix", "en_AU.8859-1", nullptr, {}, {},
     {"spelling \"8859-1\"", "\"en_AU.ISO-8859-1\""}, 0},
    {"NoSuchModifier", "en_AU@nosuch", nullptr, {}, {},
     {"no such locale in the system's locale sources", "locales/en_AU@nosuch"}, 0},
    {"NoCodesetAndNoneListed", "translit_combining", nullptr, {}, {},
     {"no such locale in the system's locale sources", "none listed for it"}, 0},
    {"LocaledefNotFound", "es_MX.ISO-8859-1", "", {{"MONRD_LOCALEDEF", "/nonexistent/localedef"}}, {},
     {"\"/nonexistent/localedef\" (MONRD_LOCALEDEF) was not found"}, 0},
    {"LocaledefNotOnPath", "es_MX.ISO-8859-1", "", {{"PATH", "empty-bin"}}, {"MONRD_LOCALEDEF"},
     {"localedef was not found on PATH", "libc-bin"}, 0},
    {"LocaledefFails", "en_ZA.ISO-8859-1", "echo '[warning] minor' >&2\necho '[error] cannot read the input' >&2\nexit 4",
     {}, {}, {"cannot compile locale \"en_ZA.ISO-8859-1\"", "-i en_ZA -f ISO-8859-1", "exit 4",
              "[error] cannot read the input"}, 1},
    {"LocaledefWritesNothing", "en_ZA.ISO-8859-1", "echo done\nexit 0", {}, {},
     {"exit 0 without writing LC_MONETARY: done"}, 1},
    {"LocaledefKilled", "en_ZA.ISO-8859-1", "kill -9 $$", {}, {}, {"ended by signal 9"}, 1},
    {"NoCacheFolder", "en_ZA.ISO-8859-1", "", {}, {"XDG_CACHE_HOME", "HOME"},
     {"neither XDG_CACHE_HOME nor HOME is set"}, 0},
    {"CompilingTurnedOff", "en_ZA.ISO-8859-1", "", {{"MONRD_LOCALE_COMPILE", "0"}}, {},
     {"not found in ", "MONRD_LOCALE_PATH"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompileFailures, ::testing::ValuesIn(kFailures),
                         [](const auto &param_info) { return std::string(param_info.param.label); });

// A long message is cut to one readable line.
TEST_F(CompiledLocales, LongLocaledefMessagesAreShortened)
{
    if (!have_sources() || system_has("en_ZA.ISO-8859-1"))
        GTEST_SKIP() << "no locale sources, or en_ZA.ISO-8859-1 installed";
    use_localedef("i=0; while [ $i -lt 200 ]; do echo \"[error] line $i\" >&2; i=$((i+1)); done; exit 4");
    std::string message = open_error("en_ZA.ISO-8859-1");
    EXPECT_NE(message.find("[error] line 0; [error] line 1"), std::string::npos) << message;
    EXPECT_EQ(message.find("line 199"), std::string::npos) << message;
    EXPECT_LT(message.size(), 600u) << message;
}

TEST(locale_source, CodesetsAreSpelledAsGlibcSpellsThem)
{
    const std::pair<const char *, const char *> cases[] = {
        {"UTF-8", "utf8"}, {"utf8", "utf8"}, {"ISO-8859-15", "iso885915"}, {"iso885915", "iso885915"},
        {"8859-1", "iso88591"}, {"EUC-JP", "eucjp"}, {"GB18030", "gb18030"}, {"", ""}, {"-", ""},
    };
    for (const auto &[codeset, normal] : cases)
        EXPECT_EQ(monrd::normalize_codeset(codeset), normal) << codeset;
}

// Which spellings of a codeset glibc takes for a compiled locale: the folder is found by the
// normalized spelling, then the spelling must be one the C library knows the codeset by. Each
// row is checked twice: against our rule, and against glibc itself on the build's locale
// copied under the folder name the compiler gives it.
TEST(locale_source, CodesetSpellingsResolveExactlyAsGlibcResolvesThem)
{
    struct Case {
        const char *spelling, *charmap;
        bool resolves;
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8", true},          {"utf-8", "UTF-8", true},
        {"UTF8", "UTF-8", true},           {"utf8", "UTF-8", true},
        {"Utf-8", "UTF-8", true},          {"uTf8", "UTF-8", true},
        {"UTF--8", "UTF-8", false},        {"u-t-f-8", "UTF-8", false},
        {"UTF_8", "UTF-8", false},         {"utf_8", "UTF-8", false},
        {"UTF-8-", "UTF-8", false},        {"-UTF-8", "UTF-8", false},
        {"UTF.8", "UTF-8", false},
        {"ISO-8859-15", "ISO-8859-15", true}, {"iso-8859-15", "ISO-8859-15", true},
        {"iso885915", "ISO-8859-15", true},   {"ISO885915", "ISO-8859-15", true},
        {"ISO8859-15", "ISO-8859-15", true},  {"ISO_8859-15", "ISO-8859-15", true},
        {"ISO_8859_15", "ISO-8859-15", false}, {"8859-15", "ISO-8859-15", false},
        {"885915", "ISO-8859-15", false},     {"ISO-8859--15", "ISO-8859-15", false},
        {"iso8859_15", "ISO-8859-15", false}, {"ISO-885915", "ISO-8859-15", false},
        {"I-S-O-8859-15", "ISO-8859-15", false},
        {"ISO-8859-1", "ISO-8859-1", true},   {"ISO8859-1", "ISO-8859-1", true},
        {"iso88591", "ISO-8859-1", true},     {"8859-1", "ISO-8859-1", false},
    };
    struct Copy {
        const char *charmap, *built, *folder, *base;
    };
    const Copy copies[] = {{"UTF-8", "de_DE.UTF-8", "de_DE.utf8", "de_DE"},
                           {"ISO-8859-15", "de_DE.ISO-8859-15", "de_DE.iso885915", "de_DE"},
                           {"ISO-8859-1", "en_US.ISO-8859-1", "en_US.iso88591", "en_US"}};
    char pattern[] = "/tmp/monrd-spelling-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    for (const Copy &copy : copies)
        fs::copy(fs::path(MONRD_TEST_LOCALE_DIR) / copy.built, dir / copy.folder, fs::copy_options::recursive);

    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.spelling) + " for " + c.charmap);
        EXPECT_EQ(monrd::normalize_codeset(c.spelling), monrd::normalize_codeset(c.charmap));
        EXPECT_EQ(monrd::codeset_spelling_resolves(c.spelling, c.charmap), c.resolves);
        const Copy &copy = *std::find_if(std::begin(copies), std::end(copies), [&](const Copy &k) {
            return std::string(k.charmap) == c.charmap;
        });
        int error = 0;
        locale_t locale = monrd::load_with_locpath(dir.string(), std::string(copy.base) + "." + c.spelling, error);
        EXPECT_EQ(locale != locale_t{}, c.resolves) << "glibc";
        if (locale != locale_t{})
            freelocale(locale);
    }
    fs::remove_all(dir);
}

TEST(locale_source, NamesFindTheirSourceAndCharmap)
{
    if (!have_sources())
        GTEST_SKIP() << "no locale sources on this machine";
    struct Case {
        const char *name, *input, *charmap, *directory;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "de_DE", "UTF-8", "de_DE.utf8"},
        {"de_DE.utf8", "de_DE", "UTF-8", "de_DE.utf8"},
        {"de_DE.ISO-8859-15@euro", "de_DE@euro", "ISO-8859-15", "de_DE.iso885915@euro"},
        {"de_DE.iso885915", "de_DE", "ISO-8859-15", "de_DE.iso885915"},
        {"de_DE@euro", "de_DE@euro", "ISO-8859-15", "de_DE@euro"},
        {"en_AU", "en_AU", "ISO-8859-1", "en_AU"},
        {"ja_JP.eucJP", "ja_JP", "EUC-JP", "ja_JP.eucjp"},
    };
    for (const Case &c : cases) {
        monrd::LocaleSource source = monrd::find_locale_source(c.name, monrd::kLocaleSourcesDir);
        EXPECT_EQ(source.input, c.input) << c.name;
        EXPECT_EQ(source.charmap, c.charmap) << c.name;
        EXPECT_EQ(source.directory, c.directory) << c.name;
    }
    for (const char *missing : {"xx_YY.UTF-8", "de_DE.NO-SUCH", "C.UTF-8x", "translit_none.UTF-8", "@euro"})
        EXPECT_THROW(monrd::find_locale_source(missing, monrd::kLocaleSourcesDir), HostError) << missing;

    // a spelling glibc would not take is refused, naming the one to write
    const std::pair<const char *, const char *> unresolved[] = {
        {"de_DE.UTF--8", "write it \"UTF-8\": \"de_DE.UTF-8\""},
        {"de_DE.u-t-f-8@euro", "write it \"UTF-8\": \"de_DE.UTF-8@euro\""},
        {"de_DE.8859-15", "write it \"ISO-8859-15\": \"de_DE.ISO-8859-15\""},
    };
    for (const auto &[name, says] : unresolved) {
        try {
            monrd::find_locale_source(name, monrd::kLocaleSourcesDir);
            ADD_FAILURE() << name << " was not refused";
        } catch (const HostError &e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

TEST(locale_cache, FollowsTheBaseDirectoryRules)
{
    EnvironmentGuard env;
    env.set("XDG_CACHE_HOME", "/var/tmp/c/");
    env.set("HOME", "/home/u");
    EXPECT_EQ(monrd::locale_cache_directory(), "/var/tmp/c/monrd/locales");
    env.set("XDG_CACHE_HOME", "relative/cache");  // ignored, as the rules say
    EXPECT_EQ(monrd::locale_cache_directory(), "/home/u/.cache/monrd/locales");
    env.unset("XDG_CACHE_HOME");
    EXPECT_EQ(monrd::locale_cache_directory(), "/home/u/.cache/monrd/locales");
    env.unset("HOME");
    EXPECT_THROW(monrd::locale_cache_directory(), HostError);
}

TEST(child_process, CapturesOutputAndStatus)
{
    monrd::ProgramRun run = monrd::run_program(
        "/bin/sh", {"sh", "-c", "echo out; echo err >&2; exit 3"}, {"PATH=/usr/bin:/bin"},
        std::chrono::seconds(30));
    EXPECT_EQ(run.spawn_error, 0);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.output, "out\nerr\n");

    // arguments reach it as they are, no shell between
    run = monrd::run_program("/bin/echo", {"echo", "$HOME;", "`x`"}, {}, std::chrono::seconds(30));
    EXPECT_EQ(run.output, "$HOME; `x`\n");

    run = monrd::run_program("/nonexistent/program", {"program"}, {}, std::chrono::seconds(30));
    EXPECT_NE(run.spawn_error, 0);
}

TEST(child_process, IsStoppedAtItsTimeLimitWithWhatItStarted)
{
    // the child's own child holds the output open: the whole group must go
    monrd::ProgramRun run = monrd::run_program(
        "/bin/sh", {"sh", "-c", "echo started; sleep 60 & sleep 60"}, {"PATH=/usr/bin:/bin"},
        std::chrono::milliseconds(300));
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.signal, 9);
    EXPECT_EQ(run.output, "started\n");
}

}  // namespace

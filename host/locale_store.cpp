// Locales, interned once per process. open_locale resolves all fifteen monetary items of a
// locale into lcitem records when it opens it; wzsxglc then only indexes: the table of entries
// is append-only with a fixed capacity and atomic pointers, so the read path takes no lock, and
// neither an entry nor a record is ever changed or freed (the modules may hold on to a record
// for as long as they like).
#include <sys/stat.h>
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "host/shown_text.h"
#include "host/host_block.h"
#include "host/host_services.h"
#include "host/locale_compiler.h"
#include "host/locpath_load.h"
#include "host/package_dirs.h"

namespace monrd {
namespace {

constexpr std::int32_t kFirstItem = LCITEM_INT_CURR_SYMBOL;
constexpr std::int32_t kLastItem = LCITEM_N_SIGN_POSN;
constexpr std::size_t kItems = kLastItem - kFirstItem + 1;
// Handles are small: a process asks for a few dozen locales at most.
constexpr std::size_t kMaxLocales = 256;
// glibc refuses longer locale names.
constexpr std::size_t kMaxGlibcName = 255;

enum : std::int32_t {
    kFound = 0,
    kNoOutput = 1,
    kUnknownItem = 2,
    kUnknownLocale = 3,
};

constexpr std::int32_t kItemNumbers[] = {
#define MONRD_ITEM(number, member, item, kind) number,
#include "host/monetary_items.def"
#undef MONRD_ITEM
};
static_assert(std::size(kItemNumbers) == kItems);
static_assert([] {
    for (std::size_t i = 0; i < kItems; ++i)
        if (kItemNumbers[i] != kFirstItem + static_cast<std::int32_t>(i))
            return false;
    return true;
}(), "monetary_items.def lists the items 155..169 in order");

struct LocaleEntry {
    std::string name;
    std::string codeset;
    locale_t locale;
    std::array<std::unique_ptr<std::byte[]>, kItems> storage;  // lcitem layout
    std::array<const lcitem *, kItems> records{};              // into storage, for wzsxglc
};

// One lcitem: the length at byte 8, the text from byte 12 with its NUL.
std::unique_ptr<std::byte[]> make_record(const std::string &text)
{
    auto record = std::make_unique<std::byte[]>(offsetof(lcitem, text) + text.size() + 1);
    auto length = static_cast<std::int32_t>(text.size());
    std::memcpy(record.get() + offsetof(lcitem, length), &length, sizeof length);
    std::memcpy(record.get() + offsetof(lcitem, text), text.c_str(), text.size() + 1);
    return record;
}

std::string item_text(locale_t locale, nl_item item, bool number)
{
    const char *text = nl_langinfo_l(item, locale);
    if (text == nullptr)
        return {};
    if (!number)
        return text;
    // One char: its value as decimal text, for wzrlchr. glibc keeps "unspecified" as -1 (the
    // C locale does); POSIX and localeconv say CHAR_MAX.
    int value = static_cast<unsigned char>(text[0]) == 0xFF ? CHAR_MAX : text[0];
    return std::to_string(value);
}

void resolve_items(LocaleEntry &entry)
{
    std::size_t i = 0;
#define MONRD_ITEM(number, member, item, kind) \
    entry.storage[i++] = make_record(item_text(entry.locale, item, #kind[0] == 'N'));
#include "host/monetary_items.def"
#undef MONRD_ITEM
    for (i = 0; i < kItems; ++i)
        entry.records[i] = reinterpret_cast<const lcitem *>(entry.storage[i].get());
}

// The entries wzsxglc reads, handle h at h - 1. Constant-initialised, so the read path passes
// no guard of a function-local static; only LocaleStore::open writes it, under its mutex.
constinit std::array<std::atomic<const LocaleEntry *>, kMaxLocales> g_entries{};

const LocaleEntry *find_entry(std::uint64_t handle) noexcept
{
    if (handle == 0 || handle > kMaxLocales)
        return nullptr;
    return g_entries[handle - 1].load(std::memory_order_acquire);
}

class LocaleStore {
public:
    std::uint64_t open(std::string_view name, std::string_view search_path, const LocaleNotice &notice);

private:
    std::mutex mutex_;  // opening only
    std::size_t count_ = 0;  // entries of g_entries in use
};

// Kept until the process ends, not destroyed at exit, so that no reader can outlive it.
LocaleStore &store()
{
    static LocaleStore *instance = new LocaleStore;
    return *instance;
}

// Outside input must not steer the path a name becomes: letters, digits and "_.@-" only,
// which leaves out "/", and no leading "." (no "..", no hidden names).
void check_name(std::string_view name)
{
    auto bad = [&](const char *why) {
        throw HostError("invalid locale name \"" + shown_text(name) + "\": " + why);
    };
    if (name.empty())
        bad("it is empty");
    if (name.size() > kMaxGlibcName)
        bad("it is longer than 255 bytes");
    if (name.front() == '.')
        bad("it starts with \".\"");
    for (char c : name) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '.' && c != '@' && c != '-')
            bad("only letters, digits, \"_\", \".\", \"@\" and \"-\" may appear in it");
    }
}

// The system's locale of that name, else the one in the locale folders (a search list), else the
// one in the user's cache, compiled there first if need be.
locale_t load(const std::string &name, const std::string &dir, const LocaleNotice &notice)
{
    if (locale_t system = newlocale(LC_ALL_MASK, name.c_str(), locale_t{}))
        return system;
    int error = ENOENT;
    if (!dir.empty())
        if (locale_t built = load_with_locpath(dir, name, error))
            return built;
    // A folder of that name that newlocale refused holds a damaged or incomplete locale: saying
    // "not found" would send the user looking for it.
    for (std::string_view rest = dir; !rest.empty();) {
        std::size_t colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        struct stat st;
        if (!folder.empty() && ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            throw HostError("locale \"" + shown_text(name) + "\" in " + folder + " cannot be loaded: " +
                            "its files are damaged or incomplete (" + std::strerror(error) + ")");
    }
    std::string missing = "locale \"" + shown_text(name) + "\" is not available: not a locale of this system, " +
                          "and not found in " + (dir.empty() ? "any locale folder" : dir);
    if (!locale_compiling_enabled())
        throw HostError(missing + " (" + std::strerror(error) +
                        "); set MONRD_LOCALE_PATH to a folder that holds it");
    try {
        return compile_locale(name, notice);
    } catch (const HostError &e) {
        throw HostError(missing + "; " + e.what());
    }
}

// A ":"-separated list of folders as LOCPATH takes it: empty entries dropped, each made
// absolute (glibc takes a locale name for a path only when it is an absolute one).
std::string search_list(std::string_view path)
{
    std::string list;
    while (!path.empty()) {
        std::size_t colon = path.find(':');
        std::string dir(path.substr(0, colon));
        path = colon == std::string_view::npos ? std::string_view{} : path.substr(colon + 1);
        if (dir.empty())
            continue;
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(dir, error);
        if (!error)
            dir = absolute.lexically_normal().string();
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        list += (list.empty() ? "" : ":") + dir;
    }
    return list;
}

std::uint64_t LocaleStore::open(std::string_view name, std::string_view search_path,
                                const LocaleNotice &notice)
{
    check_name(name);
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < count_; ++i)
        if (g_entries[i].load(std::memory_order_relaxed)->name == name)
            return i + 1;
    if (count_ == kMaxLocales)
        throw HostError("cannot open locale \"" + shown_text(name) + "\": all " +
                        std::to_string(kMaxLocales) + " locale handles are in use");

    auto entry = std::make_unique<LocaleEntry>();
    entry->name = std::string(name);
    entry->locale = load(entry->name, search_path.empty() ? locale_directory()
                                                          : search_list(search_path),
                         notice);
    try {
        entry->codeset = nl_langinfo_l(CODESET, entry->locale);
        resolve_items(*entry);
    } catch (...) {
        freelocale(entry->locale);
        throw;
    }
    g_entries[count_].store(entry.release(), std::memory_order_release);
    return ++count_;
}

const LocaleEntry &entry_of(std::uint64_t handle)
{
    const LocaleEntry *entry = find_entry(handle);
    if (entry == nullptr)
        throw HostError("unknown locale handle " + std::to_string(handle));
    return *entry;
}

}  // namespace

std::uint64_t open_locale(std::string_view name, std::string_view search_path,
                          const LocaleNotice &notice)
{
    return store().open(name, search_path, notice);
}

std::string locale_name(std::uint64_t handle) { return entry_of(handle).name; }

std::string locale_codeset(std::uint64_t handle) { return entry_of(handle).codeset; }

std::string locale_directory()
{
    const char *configured = std::getenv("MONRD_LOCALE_PATH");
    return search_list(configured != nullptr && *configured != '\0' ? configured
                                                                      : package_locale_dir());
}

}  // namespace monrd

// glibc's newlocale does not free the search list it makes of LOCPATH (48 bytes a call, glibc
// 2.36); LeakSanitizer is told so that the builds with sanitizers stay quiet about it. Any
// other program linking this library gets the suppression too, so it must not define its own.
#if defined(__SANITIZE_ADDRESS__)
#define MONRD_LSAN_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define MONRD_LSAN_HOOK 1
#endif
#endif
#ifdef MONRD_LSAN_HOOK
// Visible from the API library too, where the sanitizer runtime must find it.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions()
{
    return "leak:argz_add_sep\nleak:argz_create_sep\n";
}
#endif

extern "C" std::int32_t monrd_host_wzsxglc(std::uint64_t locale, std::int32_t item,
                                           const lcitem **out)
{
    using namespace monrd;
    if (out == nullptr)
        return kNoOutput;
    // One unsigned comparison each for the item's range and the handle's (0 wraps past it).
    auto index = static_cast<std::uint32_t>(item) - static_cast<std::uint32_t>(kFirstItem);
    if (index >= kItems)
        return kUnknownItem;
    if (locale - 1 >= kMaxLocales)
        return kUnknownLocale;
    const LocaleEntry *entry = g_entries[locale - 1].load(std::memory_order_acquire);
    if (entry == nullptr)
        return kUnknownLocale;
    *out = entry->records[index];
    return kFound;
}

// Loading and entering a module, as the host does it, with a clear error at each step.
#include "api/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "contract/image_records.h"
#include "api/catalogue.h"
#include "host/shown_text.h"
#include "api/elf_image.h"
#include "monrd/monrd.h"

namespace monrd::detail {
namespace {

// pcn records looked at in mcn_pcns before the list is taken to be unterminated.
constexpr int kMaxPcns = 64;

// Module files entered by a live ModuleFile, by dlopen handle: dlopen gives the same handle
// for every path of the same file, which is what shares the module's globals.
std::mutex g_entered_mutex;
// Read and changed only with g_entered_mutex held. A handle stands here at most once, because the
// constructor looks for it and adds it under one lock.
std::vector<void *> g_entered;

// The caller must already hold g_entered_mutex: the look-up and the push_back that follows it have
// to share one lock.
bool is_entered(void *handle)
{
    return std::find(g_entered.begin(), g_entered.end(), handle) != g_entered.end();
}

// A fixed text field of a record as it can be shown: up to its first NUL, escaped.
std::string shown(const char *bytes, std::size_t size)
{
    return shown_text(std::string_view(bytes, ::strnlen(bytes, size)));
}

// The text of a NUL-padded field; false when the field has no NUL.
bool padded_text(const char *field, std::size_t size, std::string_view &text)
{
    const void *nul = std::memchr(field, '\0', size);
    if (nul == nullptr)
        return false;
    // The view points into the record itself, so it lasts only as long as the module stays loaded.
    text = std::string_view(field, static_cast<std::size_t>(static_cast<const char *>(nul) - field));
    return true;
}

// An item record as the catalogue needs it: "@" and an upper-case name, sane widths.
std::string item_fault(const fmtitem &item)
{
    // An empty result means a good record. The name's NUL is checked first because enter later
    // reads the name as a C string.
    std::string_view name;
    if (!padded_text(item.name, sizeof item.name, name))
        return "its name has no terminating NUL";
    if (name.size() < 2 || name.front() != '@')
        return "its name \"" + shown(item.name, sizeof item.name) + "\" does not begin with \"@\"";
    for (char c : name.substr(1))
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return "its name \"" + shown(item.name, sizeof item.name) +
                   "\" holds more than upper-case letters, digits and \"_\"";
    // One chain, so a maximum below 1 is caught too. Minimum 1, default 6, maximum 32 passes;
    // minimum 7 with default 6 is refused.
    if (item.min_width < 1 || item.min_width > item.default_width ||
        item.default_width > item.max_width)
        return "its widths (minimum " + std::to_string(item.min_width) + ", default " +
               std::to_string(item.default_width) + ", maximum " + std::to_string(item.max_width) +
               ") are not 1 <= minimum <= default <= maximum";
    if (item.decimals > 31)
        return "its default decimals " + std::to_string(item.decimals) + " are more than 31";
    return {};
}

}  // namespace

// Only the last path component counts, so dots in directories do not matter:
// "/opt/v1.2/monrdloc.so" gives "monrdloc". A base name without a "." is kept whole.
std::string module_name_of(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(base.substr(0, base.find('.')));
}

std::string find_module(std::string_view name, std::string_view module_path,
                        std::string_view where_from)
{
    // A module name is a word, never a path of its own: it only picks a file in the path.
    bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!word)
        throw Error("invalid module name \"" + std::string(name) +
                    "\": letters, digits and \"_\" only (give a file path with a \"/\" instead)");

    std::string searched;
    std::size_t start = 0;
    // For "/a::/b" start goes 0, 3, 4 and then 7, past the size 6, giving "/a", an empty element
    // and "/b". An empty path gets one round with an empty element.
    while (start <= module_path.size()) {
        std::size_t end = module_path.find(':', start);
        if (end == std::string_view::npos)
            end = module_path.size();
        std::string_view dir = module_path.substr(start, end - start);
        start = end + 1;
        // An empty element is passed over; it does not stand for the current directory as it would
        // in a shell's PATH.
        if (dir.empty())
            continue;
        std::string file = std::string(dir) + "/" + std::string(name) + ".so";
        struct stat st;
        // Being there is enough to be chosen. The ModuleFile constructor checks what the file is,
        // so a broken file in an early directory is reported, not passed over for a later one.
        if (::stat(file.c_str(), &st) == 0)
            return file;
        searched += searched.empty() ? "" : ", ";
        searched += dir;
    }
    if (searched.empty())
        throw Error("module " + std::string(name) + " not found: the module path (" +
                    std::string(where_from) + ") names no directory");
    throw Error("module " + std::string(name) + " not found: no " + std::string(name) + ".so in " +
                searched + " (module path " + std::string(where_from) + ")");
}

// The destructor does not run when a constructor throws, so a failure after dlopen has to close
// the handle here. The file is checked before dlopen because loading already runs the module's
// initialisers.
ModuleFile::ModuleFile(const std::string &path, HostBlock &host)
    : path_(path), name_(module_name_of(path))
{
    auto fail = [&](const std::string &what) { throw Error("module file " + path_ + ": " + what); };

    struct stat st;
    if (::stat(path_.c_str(), &st) != 0)
        fail(std::string("cannot be opened: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        fail("is not a regular file");

    if (std::string fault = elf_image_fault(path_); !fault.empty())
        fail(fault);

    // RTLD_LOCAL: each module binds to its own definitions, and two modules export the same names.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = ::dlerror();
        fail(std::string("is not a loadable module: ") + (why != nullptr ? why : "dlopen failed"));
    }

    {
        std::lock_guard lock(g_entered_mutex);
        // This dlopen added a reference to a library already loaded, and dlclose drops just that
        // one: the module stays loaded for the ModuleFile that entered it.
        if (is_entered(handle_)) {
            ::dlclose(handle_);
            handle_ = nullptr;
            fail("is already entered by another runtime in this process (a module keeps one host "
                 "block; use that runtime, or end it first)");
        }
        // Listed before enter runs, so another thread opening the same file meanwhile is refused
        // before it can call mcn_main.
        g_entered.push_back(handle_);
    }
    try {
        enter(host);
    } catch (...) {
        {
            // The handle leaves the list before dlclose: once the library is unloaded, a later
            // dlopen may give the same value for another file, which a stale entry would refuse.
            std::lock_guard lock(g_entered_mutex);
            g_entered.erase(std::find(g_entered.begin(), g_entered.end(), handle_));
        }
        ::dlclose(handle_);
        throw;
    }
}

// Runs only after a complete construction, so the handle is in the list. What items() and
// routines() gave points into the module and must not be used afterwards.
ModuleFile::~ModuleFile()
{
    {
        std::lock_guard lock(g_entered_mutex);
        g_entered.erase(std::find(g_entered.begin(), g_entered.end(), handle_));
    }
    ::dlclose(handle_);
}

// Each pointer is checked before it is followed to the next record. A throw from here is cleaned
// up by the constructor's catch.
void ModuleFile::enter(HostBlock &host)
{
    auto fail = [&](const std::string &what) { throw Error("module file " + path_ + ": " + what); };

    using entry_fn = const vi_record *(*)(void *, void *);
    void *entry_address = ::dlsym(handle_, "mcn_main");
    if (entry_address == nullptr)
        fail("is not an input format module: it has no entry routine mcn_main");
    auto entry = reinterpret_cast<entry_fn>(entry_address);

    const vi_record *vi = entry(host.gcb(), host.pidb());
    if (vi == nullptr)
        fail("mcn_main gave no image information record");
    // The literal is padded with NULs to the field's size, so the comparison covers the whole
    // field, padding included.
    static constexpr char kMarker[sizeof vi->marker] = VI_MARKER;
    if (std::memcmp(vi->marker, kMarker, sizeof kMarker) != 0)
        fail("its image information record has the marker \"" + shown(vi->marker, sizeof vi->marker) +
             "\", not \"" VI_MARKER "\"");
    if (vi->magic != VI_MAGIC) {
        char magic[11];
        std::snprintf(magic, sizeof magic, "0x%08X", static_cast<unsigned>(vi->magic));
        fail(std::string("its image information record has the magic number ") + magic +
             ", not 0xB0BDEBED");
    }

    auto pcns = static_cast<const pcn_record *const *>(vi->pcns);
    if (pcns == nullptr || pcns[0] == nullptr)
        fail("its pcn list (mcn_pcns) is empty");
    const pcn_record *pcn = nullptr;
    std::string names;
    // The list ends at a null pointer; without one, the walk stops after kMaxPcns entries. The
    // first record with the file's module name wins, and the names passed on the way are kept for
    // the error.
    for (int i = 0; i < kMaxPcns && pcns[i] != nullptr; ++i) {
        std::string_view module;
        bool terminated = padded_text(pcns[i]->module_name, sizeof pcns[i]->module_name, module);
        if (terminated && module == name_) {
            pcn = pcns[i];
            break;
        }
        names += names.empty() ? "\"" : ", \"";
        names += shown(pcns[i]->module_name, sizeof pcns[i]->module_name) + "\"";
    }
    if (pcn == nullptr)
        fail("its pcn records name the module " + names + ", not \"" + name_ +
             "\" (a module file is named after its module)");
    if (pcn->family_entry == nullptr)
        fail("its pcn record has no family entry routine");

    auto items = static_cast<const item_block *>(pcn->family_entry(FAMILY_ITEMS));
    if (items == nullptr)
        fail("its family entry gave no item block (request 1)");
    // The one length for both tables: the routine block is read with it too, so it must be within
    // bounds before either is walked.
    const int count = items->count;
    if (count < 1)
        fail("its item block declares " + std::to_string(count) + " input formats");
    if (count > kMaxFamilyItems)
        fail("its item block declares " + std::to_string(count) + " input formats, more than the " +
             std::to_string(kMaxFamilyItems) + " a module may offer");
    if (items->items == nullptr)
        fail("its item block has no item table");
    // The offset helps find a record laid out wrongly: with 54-byte records, item 2 starts at byte
    // 108.
    for (int k = 0; k < count; ++k) {
        std::string fault = item_fault(items->items[k]);
        if (!fault.empty())
            fail("item record " + std::to_string(k) + " (at byte " +
                 std::to_string(k * sizeof(fmtitem)) + " of the item table) is not a 54-byte input "
                 "format record: " + fault);
    }

    auto block = static_cast<const routine_block *>(pcn->family_entry(FAMILY_ROUTINES));
    if (block == nullptr)
        fail("its family entry gave no routine block (request 2)");
    // Routine k belongs to item k. The vector's size is also the length that items() reports, so
    // it must stay equal to count.
    routines_.assign(block->routines, block->routines + count);
    for (int k = 0; k < count; ++k)
        if (routines_[static_cast<std::size_t>(k)] == nullptr)
            fail("its routine block has no routine for item " + std::to_string(k) + " (" +
                 std::string(items->items[k].name + 1) + ")");
    // Not copied: the table stays in the module's memory, valid while handle_ is open.
    items_ = items->items;
}

}  // namespace monrd::detail

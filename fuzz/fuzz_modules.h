// The built modules as a fuzz target opens them: dlopen, as a host loads them, entered with the
// fake host. Aborts, naming what failed, when it cannot.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "contract/image_records.h"
#include "support/fake_host/fake_host.h"

namespace monrd::fuzz {

inline std::map<std::string, void *> &opened_modules()
{
    static auto *opened = new std::map<std::string, void *>;
    return *opened;
}

inline void *module_symbol(const char *name, const char *symbol)
{
    void *address = dlsym(opened_modules().at(name), symbol);
    if (address == nullptr) {
        std::fprintf(stderr, "module %s does not export %s\n", name, symbol);
        std::abort();
    }
    return address;
}

// Opens module name of the build and enters it with host.
inline void enter_module(const char *name, monrd::fake::FakeHost &host)
{
    std::string path = std::string(MONRD_FUZZ_MODULE_DIR) + "/" + name + ".so";
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot open module %s: %s\n", path.c_str(), dlerror());
        std::abort();
    }
    opened_modules()[name] = handle;
    auto mcn_main = reinterpret_cast<module_entry_fn>(module_symbol(name, "mcn_main"));
    monrd::fake::require(mcn_main(host.gcb(), host.pidb()) != nullptr, "mcn_main gave no image record");
}

// The host the fuzz targets enter the modules with: its own answers, independent of our
// runtime, checking every rule of the interface.
inline monrd::fake::Options fuzz_host_options()
{
    return {.answers = monrd::fake::Answers::Own, .check_rules = true, .record = false, .encoding = "UTF-8",
            .keep_blocks = true};
}

}  // namespace monrd::fuzz

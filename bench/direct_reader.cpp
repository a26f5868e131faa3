/*
 * Loads the two format modules, enters them with this reader's own host block and hands out their
 * routines as bare function pointers. Opening a module fetches its routine block once; a lookup
 * then turns a currency code into an index into that block. Entering again rebinds the modules to
 * this host and leaves the fetched pointers as they are.
 */
#include "direct_reader.h"

#include <dlfcn.h>

#include <stdexcept>

#ifndef MONRD_MODULE_DIR
#error "MONRD_MODULE_DIR: the build's module directory must be compiled in"
#endif

namespace monrd::bench {
namespace {

using entry_fn = const void *(*)(void *gcb, void *pidb);
using family_fn = void *(*)(std::int32_t request);

// The index is the code's place in the currency list, so it fits the routine block only while the
// modules keep their routines in the same order. The first entry gives 0; an unlisted code throws.
int currency_position(std::string_view code)
{
    static const char *const codes[] = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
    };
    for (int k = 0; k < static_cast<int>(std::size(codes)); ++k)
        if (code == codes[k])
            return k;
    throw std::runtime_error("no currency " + std::string(code) + " in the currency list");
}

void *symbol(void *handle, const char *module, const char *name)
{
    void *address = dlsym(handle, name);
    if (address == nullptr)
        throw std::runtime_error(std::string("module ") + module + " does not export " + name);
    return address;
}

}  // namespace

// Both calls to open use host_, so host_ must stay declared before the two modules in the class.
DirectReader::DirectReader() : local_(open("monrdloc")), intl_(open("monrdint")) {}

DirectReader::Module DirectReader::open(const char *name)
{
    std::string path = std::string(MONRD_MODULE_DIR) + "/" + name + ".so";
    Module m{name};
    // RTLD_NOW resolves the module's functions here, so a missing one fails at opening and not in
    // the middle of a read.
    m.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.handle == nullptr)
        throw std::runtime_error("cannot open module " + path + ": " + dlerror());
    reinterpret_cast<entry_fn>(symbol(m.handle, name, "mcn_main"))(host_.gcb(), host_.pidb());
    // The family function is exported under the module's own name, so name serves as both module
    // and symbol.
    auto family = reinterpret_cast<family_fn>(symbol(m.handle, name, name));
    m.routines = static_cast<const routine_block *>(family(FAMILY_ROUTINES));
    if (m.routines == nullptr)
        throw std::runtime_error(std::string("module ") + name + " gave no routine block");
    return m;
}

void DirectReader::enter()
{
    for (const Module *m : {&local_, &intl_})
        reinterpret_cast<entry_fn>(symbol(m->handle, m->name, "mcn_main"))(host_.gcb(), host_.pidb());
}

input_format_fn DirectReader::routine(bool local, std::string_view code) const
{
    return (local ? local_ : intl_).routines->routines[currency_position(code)];
}

void *DirectReader::exported(bool local, const char *name) const
{
    const Module &m = local ? local_ : intl_;
    return symbol(m.handle, m.name, name);
}

// If the constructor throws, the static stays unset and the next call tries again.
DirectReader &direct_reader()
{
    // Never destroyed, and the modules never closed: their globals keep pointing at its host.
    static DirectReader *reader = new DirectReader;
    return *reader;
}

}  // namespace monrd::bench

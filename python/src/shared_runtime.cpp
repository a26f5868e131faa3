#include "shared_runtime.h"

#include <memory>

namespace monrd::python {
namespace {

struct Shared {
    Options options;
    std::unique_ptr<Runtime> runtime;
};

// Never destroyed: threads of the interpreter may still read while it shuts down, and the
// modules are unloaded with the process anyway.
Shared &shared()
{
    static Shared *instance = new Shared;
    return *instance;
}

}  // namespace

void configure(const std::string &module_path, const std::string &locale_path)
{
    Shared &s = shared();
    if (s.runtime)
        throw Error("configure: the runtime is already made (configure before the first read)");
    s.options.module_path = module_path;
    s.options.locale_path = locale_path;
}

const Runtime &shared_runtime()
{
    Shared &s = shared();
    if (!s.runtime)
        s.runtime = std::make_unique<Runtime>(s.options);
    return *s.runtime;
}

bool runtime_made() { return shared().runtime != nullptr; }

}  // namespace monrd::python

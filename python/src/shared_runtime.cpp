#include "shared_runtime.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <string_view>

namespace monrd::python {
namespace {

namespace py = pybind11;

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

// The line a compile for first use is announced with, on sys.stderr so that a notebook shows
// it under its cell. Whichever thread opens the locale takes the GIL for it; a write that fails
// is no reason to fail the read.
void notice_on_sys_stderr(std::string_view message)
{
    py::gil_scoped_acquire gil;
    try {
        py::object err = py::module_::import("sys").attr("stderr");
        if (err.is_none())
            return;
        err.attr("write")(std::string(message) + "\n");
        if (py::hasattr(err, "flush"))
            err.attr("flush")();
    } catch (const py::error_already_set &) {
        // dropped with the exception object
    }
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
    if (!s.runtime) {
        s.options.notice = notice_on_sys_stderr;
        s.runtime = std::make_unique<Runtime>(s.options);
    }
    return *s.runtime;
}

bool runtime_made() { return shared().runtime != nullptr; }

}  // namespace monrd::python

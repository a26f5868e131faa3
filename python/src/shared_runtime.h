// The one runtime of the process. A module file can be entered by one runtime at a time, so
// every Python caller, on every thread, shares this one; it is made on first use.
#pragma once

#include <string>

#include "monrd/monrd.h"

namespace monrd::python {

// Where the runtime finds its modules and locales; empty fields keep the API's defaults.
// Only before the runtime is made: afterwards it throws monrd::Error.
void configure(const std::string &module_path, const std::string &locale_path);

// Made on the first call. Callers hold the GIL, which keeps set-up calls (this one, opening
// locales) from racing each other; reads may then run on any thread without it.
const Runtime &shared_runtime();

bool runtime_made();

}  // namespace monrd::python

// The process's reader, set up once with the build's modules and locales.
#pragma once

#include "service/process_reader.h"

namespace monrd::test {

inline service::ProcessReader &build_reader()
{
    service::ProcessReader &r = service::ProcessReader::instance();
    if (!r.runtime_made()) {
        Options options;
        options.module_path = MONRD_TEST_MODULE_DIR;
        options.locale_path = MONRD_TEST_LOCALE_DIR;
        r.configure(options);
    }
    return r;
}

}  // namespace monrd::test

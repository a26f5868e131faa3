// The full read path as the host takes it, with nothing of the C++ API in between: both modules
// opened with dlopen and entered with one of our runtime's host blocks, and an input format
// routine from the family's routine block called with a filled ifmcall record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "contract/family_records.h"
#include "contract/ifmcall.h"
#include "host/host_block.h"

namespace monrd::bench {

class DirectReader {
public:
    DirectReader();  // throws std::runtime_error naming the module or routine that failed
    DirectReader(const DirectReader &) = delete;
    DirectReader &operator=(const DirectReader &) = delete;

    // Enters both modules with this reader's host block again: whoever entered them last owns
    // their globals, and the API's runtime enters the same module files.
    void enter();

    // The routine of NLMNL<code> (local) or NLMNI<code>.
    input_format_fn routine(bool local, std::string_view code) const;
    // Any name the module exports (its service stubs, say); throws naming a missing one.
    void *exported(bool local, const char *name) const;
    void *gcb() { return host_.gcb(); }

    // One read as a host makes it: w is the field's length cut to 32, d the given decimals.
    static double read(input_format_fn routine, std::string_view field, std::uint64_t locale, int d)
    {
        double result = 0;
        ifmcall call = {};
        call.w = field.size() < 32 ? static_cast<std::int32_t>(field.size()) : 32;
        call.d = d;
        call.text = field.data();
        call.textlen = static_cast<std::int32_t>(field.size());
        call.result = &result;
        call.locale = locale;
        routine(&call);
        return result;
    }

private:
    struct Module {
        const char *name;
        void *handle = nullptr;
        const routine_block *routines = nullptr;
    };
    Module open(const char *name);

    HostBlock host_;
    Module local_;
    Module intl_;
};

// Made on first use and kept for the process.
DirectReader &direct_reader();

}  // namespace monrd::bench
